#pragma once
// Scenes for the first-person kit, written as scene files the way a level author would: a test
// world whose content (build list, one scene, templates) is written for the test and loaded. The
// kit's hooks belong to the world's engine, so a test may set any of them and they go with it.

#include <map>
#include <string>
#include <utility>

#include "platform/kits/fps/FirstPersonHooks.h"
#include "tests/support/TestWorld.h"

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

// A test world of one scene, "Level", holding `objects`, with `templates` beside it.
class FpsSceneFixture : public TestWorld {
public:
    using Templates = std::map<std::string, std::string>;  // template name -> its OBJECT

    explicit FpsSceneFixture(const std::string& objects, const Templates& templates = {})
        : TestWorld(files(objects, templates), "Level") {
        if (library() && !loaded) ADD_FAILURE() << "the test scene did not load\n" << report();
    }

    FirstPersonHooks& hooks() { return FirstPersonHooks::of(engine); }

    // The older spelling of run(Seconds{s}, each), kept for tests written against it.
    using TestWorld::run;
    template <typename... Each> double run(double seconds, Each&&... each) {
        return run(Seconds{seconds}, std::forward<Each>(each)...);
    }

private:
    static Files files(const std::string& objects, const Templates& templates) {
        Files out = sceneFiles({{"Level", objects}});
        for (const auto& [name, object] : templates)
            out["templates/" + name + ".json"] = "{\"object\": " + object + "}";
        return out;
    }
};

inline std::string fpsObjects(std::initializer_list<std::string> list) { return TestWorld::list(list); }

}  // namespace cb::test
