#pragma once
// A level built from a short scene file: a director (either kind) with the panels its ends show,
// the test's own objects, and a graph "Animators/Task" whose bool parameters are those the level
// objects drive ("DoPushUp", "BackIdle", "JailGateOpen", "Open").

#include <string>

#include "mission/GlobalScripts.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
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

struct LevelStage {
    // `objects`: the test's own objects, as JSON list entries (no brackets). `director`: the
    // class of the scene's director, or empty for a scene without one.
    LevelStage(const std::string& objects, const std::string& director, int level = 1, Files extra = {})
        : scene((GlobalScripts::CurrLevelIndex = level,
                 "[" + (director.empty() ? std::string() : directorObjects(director) + ",") + objects + "]"),
                withGraph(std::move(extra))) {
        scene.engine.provide(analytics);
        scene.engine.prefs().setInt("agree", 1);
        EXPECT_TRUE(scene.loaded) << scene.errors.str() << [this] {
            std::string all;
            for (const auto& l : log.lines()) all += l.text + "\n";
            return all;
        }();
    }

    static Files withGraph(Files extra) {
        extra.emplace("anim/Task.json", kTaskGraph);
        return extra;
    }

    template <typename T> T* get(const std::string& path) { return scene.get<T>(path); }
    bool active(const std::string& path) {
        SceneObject* o = scene.object(path);
        return o && o->activeInHierarchy();
    }
    bool param(const std::string& path, const char* name) { return get<Animator>(path)->getBool(name); }
    float fill(const std::string& path) { return get<Image>(path)->fillAmount(); }
    bool tap(const std::string& path) { return get<Button>(path)->click(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) scene.engine.runFrame();
    }
    void seconds(double s) { scene.runSeconds(s); }
    PrefStore& prefs() { return scene.engine.prefs(); }
    float timeScale() { return scene.engine.time().timeScale(); }

    LogCapture log;
    std::shared_ptr<Analytics> analytics = std::make_shared<Analytics>();
    WidgetScene scene;
};

}  // namespace cb::test
