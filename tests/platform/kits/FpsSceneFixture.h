#pragma once
// Scenes for the first-person kit, written as scene files the way a level author would: a
// content folder made for one test (build list, one scene, templates), opened, installed in a
// fresh engine and loaded, with frames of 1/60 s driven explicitly. The kit's hooks belong to the
// fixture's engine, so a test may set any of them and they go with it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "platform/core/Engine.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "tests/support/ContentFolder.h"

namespace cb::test {

// A 30 x 30 m floor whose top is at y = 0.
inline const char* kFpsFloor = R"J({"name": "Floor", "position": [0, -0.5, 0],
  "components": [{"class": "BoxCollider", "size": [30, 1, 30]}]})J";

// The player standing at `at`, looking along +z from an eye 1.6 m up, holding a pistol (weapon
// 0, 30 damage) and a knife (weapon 1, melee). `pistolCarried` false leaves the pistol to a pickup.
inline std::string fpsPlayer(float z = 0.0f, bool pistolCarried = true) {
    return R"J({"name": "Player", "tag": "Player", "position": [0, 0, )J" + std::to_string(z) + R"J(],
      "components": [
        {"class": "FirstPersonPlayer", "viewCamera": "./Eye", "weapons": ["./Eye/Pistol", "./Eye/Knife"],
         "currentWeapon": 0},
        {"class": "FirstPersonWalker", "view": "./Eye"},
        {"class": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
        {"class": "Rigidbody", "isKinematic": true}],
      "children": [{"name": "Eye", "tag": "MainCamera", "position": [0, 1.6, 0], "components": [{"class": "Camera"}],
        "children": [
          {"name": "Pistol", "components": [{"class": "FirstPersonWeapon", "damage": 30, "range": 50,
            "fireInterval": 0.25, "carried": )J" +
           std::string(pistolCarried ? "true" : "false") + R"J(}]},
          {"name": "Knife", "components": [{"class": "FirstPersonWeapon", "damage": 5, "range": 2.5, "melee": true,
            "meleeSwingDelay": 0.3, "fireInterval": 0.5, "carried": true}]}]}]})J";
}

class FpsSceneFixture {
public:
    using Templates = std::map<std::string, std::string>;  // template name -> its OBJECT

    explicit FpsSceneFixture(const std::string& objects, const Templates& templates = {}) {
        content_.write("build.json", R"J({"scenes": [{"name": "Level", "file": "scenes/Level.json"}]})J");
        content_.write("scenes/Level.json", "{\"objects\": " + objects + "}");
        for (const auto& [name, object] : templates)
            content_.write("templates/" + name + ".json", "{\"object\": " + object + "}");
        if (!content_.open(engine)) return;
        loaded = engine.scenes().loadNow("Level");
        if (!loaded) ADD_FAILURE() << "the test scene did not load";
    }
    FpsSceneFixture(const FpsSceneFixture&) = delete;
    FpsSceneFixture& operator=(const FpsSceneFixture&) = delete;

    SceneObject* object(const std::string& path) { return engine.scene().find(path); }
    template <typename T> T* component(const std::string& path) {
        SceneObject* o = object(path);
        return o ? o->getComponent<T>() : nullptr;
    }

    // Runs frames for `seconds` of real time; `each` sees every frame's end and may stop the run
    // by returning false. Returns the seconds run.
    double run(double seconds, const std::function<bool()>& each = {}) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            engine.runFrame(1.0 / 60.0);
            if (each && !each()) return (i + 1) / 60.0;
        }
        return frames / 60.0;
    }

    FirstPersonHooks& hooks() { return FirstPersonHooks::of(engine); }

private:
    // Declared before the engine, so the engine (and its scene) goes first.
    ContentFolder content_;

public:
    Engine engine;
    bool loaded = false;
};

inline std::string fpsObjects(std::initializer_list<std::string> list) {
    std::string out = "[";
    for (const std::string& o : list) out += (out.size() > 1 ? ", " : "") + o;
    return out + "]";
}

}  // namespace cb::test
