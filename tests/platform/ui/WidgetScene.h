#pragma once
// Widgets tested the way the game meets them: a test world whose content (build list, resources,
// graphs, one scene) is written for the test, then opened, installed and loaded, so fields come
// from the file, bindings are resolved and hooks are run by the load.

#include <map>
#include <string>
#include <utility>

#include "tests/support/TestWorld.h"

namespace cb::test {

inline const char* kTestResources = R"J({
  "audioClips": [{"name": "Click", "length": 0.25}, {"name": "Theme", "length": 3.0}, {"name": "Mystery"}],
  "materials": [{"name": "Red", "color": "#ff0000"}, {"name": "Blue", "color": [0, 0, 1]}],
  "sprites": [{"name": "Bar"}]
})J";

inline const char* kTestGraph = R"J({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Open", "type": "trigger"},
                 {"name": "Lit", "type": "bool", "default": true}, {"name": "Kind", "type": "int", "default": 2}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 2.0, "loop": true, "transitions": [{"to": "Walk", "when": "Speed > 0.5"}]},
    {"name": "Walk", "length": 1.0, "loop": true, "transitions": [{"to": "Idle", "when": "Speed < 0.5"}]},
    {"name": "Opening", "length": 0.5}
  ],
  "anyState": [{"to": "Opening", "when": "Open"}]
})J";

// A test world of widget scenes: the content above with the test's scene, "Main", loaded.
struct WidgetScene : TestWorld {
    // `objects` is the JSON list of the scene's objects; `extra` adds or replaces files.
    explicit WidgetScene(const std::string& objects, Files extra = {})
        : TestWorld(withDefaults(objects, std::move(extra)), "Main") {}

    static Files withDefaults(const std::string& objects, Files extra) {
        Files files = sceneFiles({{"Main", objects}});
        files.emplace("resources.json", kTestResources);
        files.emplace("anim/Door.json", kTestGraph);
        for (auto& [name, text] : extra) files[name] = std::move(text);
        return files;
    }

    // The older spellings, kept for tests written against them: component<T>(), run(Seconds{s}),
    // contentErrors().
    template <typename T> T* get(const std::string& path) { return component<T>(path); }
    void runSeconds(double seconds) { run(Seconds{seconds}); }
    const ContentErrors& errors = contentErrors();
};

}  // namespace cb::test
