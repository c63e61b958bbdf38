#pragma once
// A level built from a short scene file: a director (either kind) with the panels its ends show,
// the test's own objects, and a graph "Animators/Task" whose bool parameters are those the level
// objects drive ("DoPushUp", "BackIdle", "JailGateOpen", "Open").

#include <string>

#include "mission/GlobalScripts.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb::test {

inline const char* kTaskGraph = R"J({
  "parameters": [{"name": "DoPushUp", "type": "bool"}, {"name": "BackIdle", "type": "bool"},
                 {"name": "JailGateOpen", "type": "bool"}, {"name": "Open", "type": "bool"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "length": 1.0, "loop": true}]
})J";

// The objects of a director of class `director` ("My_Game_Manager" or "My_Game_Manager1") that
// the level objects' calls reach: its panels, one level group, the controls.
inline std::string directorObjects(const std::string& director) {
    return R"J(
  {"name": "Director", "components": [{"class": ")J" +
           director + R"J(",
    "Levels": ["/Level0", "/Level1"], "SuccessPanel": "/Success", "FailPanel": "/Fail",
    "UIObjects": "/Controls", "HealthCanvas": "/Health", "Coins": "/Coins",
    "storyOfLevel": ["", ""], "EnemiesToKill": [0, 0]}]},
  {"name": "Level0", "active": false}, {"name": "Level1", "active": false},
  {"name": "Success", "active": false}, {"name": "Fail", "active": false},
  {"name": "Controls"}, {"name": "Health"},
  {"name": "Coins", "components": [{"class": "Text"}]})J";
}

// A test world holding the level scene, "Main", with the agreement to analytics stored and
// shortcuts to what level tests read and tap.
struct LevelStage : Stage {
    // `objects`: the test's own objects, as JSON list entries (no brackets). `director`: the
    // class of the scene's director, or empty for a scene without one.
    LevelStage(const std::string& objects, const std::string& director, int level = 1, Files extra = {})
        : Stage((GlobalScripts::CurrLevelIndex = level, files(objects, director, std::move(extra))), "Main") {
        prefs().setInt("agree", 1);
        EXPECT_TRUE(loaded) << report();
    }

    static Files files(const std::string& objects, const std::string& director, Files extra) {
        extra.emplace("anim/Task.json", kTaskGraph);
        return WidgetScene::withDefaults(
            "[" + (director.empty() ? std::string() : directorObjects(director) + ",") + objects + "]",
            std::move(extra));
    }

    template <typename T> T* get(const std::string& path) { return component<T>(path); }
    bool active(const std::string& path) {
        SceneObject* o = object(path);
        return o && o->activeInHierarchy();
    }
    bool param(const std::string& path, const char* name) { return get<Animator>(path)->getBool(name); }
    float fill(const std::string& path) { return get<Image>(path)->fillAmount(); }
    bool tap(const std::string& path) { return get<Button>(path)->click(); }

    LevelStage& scene = *this;  // the older spelling, `s.scene.engine`, for tests written against it
};

}  // namespace cb::test
