#pragma once
// Scenes for the vehicle kit and the character-control package, written as scene files the way a
// level author would: a test world whose content (build list, resources, one scene, templates) is
// written for the test and loaded.

#include <map>
#include <string>
#include <utility>

#include "tests/support/TestWorld.h"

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

// A test world of one scene, "Level", holding `objects`, with the kit's sounds and `templates`.
class KitScene : public TestWorld {
public:
    using Templates = std::map<std::string, std::string>;  // template name -> its OBJECT

    explicit KitScene(const std::string& objects, const Templates& templates = {})
        : TestWorld(files(objects, templates), "Level") {
        if (library() && !loaded) ADD_FAILURE() << "the test scene did not load\n" << report();
    }

    // The older spelling of run(Seconds{s}, each), kept for tests written against it.
    using TestWorld::run;
    template <typename... Each> double run(double seconds, Each&&... each) {
        return run(Seconds{seconds}, std::forward<Each>(each)...);
    }

private:
    static Files files(const std::string& objects, const Templates& templates) {
        Files out = sceneFiles({{"Level", objects}});
        out.emplace("resources.json", kKitResources);
        for (const auto& [name, object] : templates)
            out["templates/" + name + ".json"] = "{\"object\": " + object + "}";
        return out;
    }
};

}  // namespace cb::test
