#pragma once
// Scenes for the vehicle kit and the character-control package, written as scene files the way a
// level author would: a content folder made for one test (build list, resources, one scene,
// templates), opened, installed in a fresh engine and loaded, with frames of 1/60 s driven
// explicitly.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Engine.h"
#include "tests/support/ContentFolder.h"

namespace cb::test {

// A 400 x 400 m floor whose top is at y = 0.
inline const char* kKitFloor = R"J({"name": "Floor", "position": [0, -0.5, 0],
  "components": [{"class": "BoxCollider", "size": [400, 1, 400]}]})J";

inline const char* kKitResources = R"J({
  "audioClips": [{"name": "DoorOpen", "length": 0.5}, {"name": "DoorShut", "length": 0.5}]
})J";

// A car standing on the floor at (x, 0, z) (its origin on the ground), its body a 1.8 x 1 x 4 m
// box, with a handle trigger,
// a door with its two sounds, a seat and two switch views (a hood view and a rear view).
inline std::string kitCar(const std::string& name, float x = 0, float z = 0, const std::string& extra = "") {
    return R"J({"name": ")J" + name + R"J(", "position": [)J" + std::to_string(x) + ", 0, " + std::to_string(z) +
           R"J(],
      "components": [
        {"class": "CarRecord", "handleTrigger": "./Handle", "door": "./Door", "seatPoint": "./Seat",
         "switchViews": ["./Hood", "./Rear"], "cameraDistance": 7, "cameraHeight": 3, "cameraAngle": 12},
        {"class": "VehicleStatus"},
        {"class": "CarController", "openDoorSound": "./Door", "closeDoorSound": "./Door/Shut"},
        {"class": "BoxCollider", "center": [0, 0.5, 0], "size": [1.8, 1, 4]},
        {"class": "Rigidbody", "mass": 1200}
        )J" +
           extra + R"J(],
      "children": [
        {"name": "Handle", "tag": "HandleTrigger", "position": [-1.4, 0.75, 0.6],
         "components": [{"class": "BoxCollider", "size": [0.8, 1.5, 0.8], "isTrigger": true}]},
        {"name": "Door", "position": [-0.9, 0.2, 0.6],
         "components": [{"class": "AudioSource", "clip": "DoorOpen", "playOnAwake": false}],
         "children": [{"name": "Shut", "components": [{"class": "AudioSource", "clip": "DoorShut", "playOnAwake": false}]}]},
        {"name": "Seat", "position": [-0.4, 0.3, 0]},
        {"name": "Hood", "position": [0, 1.2, 1.2]},
        {"name": "Rear", "position": [0, 1.5, -3], "rotation": [0, 180, 0]}]})J";
}

class KitScene {
public:
    using Templates = std::map<std::string, std::string>;  // template name -> its OBJECT

    explicit KitScene(const std::string& objects, const Templates& templates = {}) {
        content_.write("build.json", R"J({"scenes": [{"name": "Level", "file": "scenes/Level.json"}]})J");
        content_.write("resources.json", kKitResources);
        content_.write("scenes/Level.json", "{\"objects\": " + objects + "}");
        for (const auto& [name, object] : templates)
            content_.write("templates/" + name + ".json", "{\"object\": " + object + "}");
        if (!content_.open(engine)) return;
        loaded = engine.scenes().loadNow("Level");
        if (!loaded) ADD_FAILURE() << "the test scene did not load";
    }
    KitScene(const KitScene&) = delete;
    KitScene& operator=(const KitScene&) = delete;

    SceneObject* object(const std::string& path) { return engine.scene().find(path); }
    template <typename T> T* component(const std::string& path) {
        SceneObject* o = object(path);
        return o ? o->getComponent<T>() : nullptr;
    }

    // Runs frames for `seconds`; `each` sees the end of every frame.
    void run(double seconds, const std::function<void()>& each = {}) {
        const int frames = static_cast<int>(std::lround(seconds / engine.settings().frameDelta));
        for (int i = 0; i < frames; ++i) {
            engine.runFrame();
            if (each) each();
        }
    }

private:
    // Declared before the engine, so the engine (and its scene) goes first.
    ContentFolder content_;

public:
    Engine engine;
    bool loaded = false;
};

}  // namespace cb::test
