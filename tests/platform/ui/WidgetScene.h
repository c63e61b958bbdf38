#pragma once
// A content folder written for one test (build list, resources, graphs, one scene), opened,
// installed in a fresh engine and loaded, so widgets are tested the way the game meets them:
// fields from the file, bindings resolved, hooks run by the load.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/core/Engine.h"
#include "tests/support/ContentFolder.h"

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

struct WidgetScene {
    ContentFolder content;  // before the engine, so the engine (and its scene) goes first
    Engine engine;
    ContentLibrary* library = nullptr;  // owned by `content`; null when it did not open
    const ContentErrors& errors = content.errors();

    // `objects` is the JSON list of the scene's objects; `extra` adds or replaces files.
    explicit WidgetScene(const std::string& objects, Files extra = {})
        : content(withDefaults(objects, std::move(extra))) {
        if (!content.open(engine)) return;
        library = content.library();
        loaded = engine.scenes().loadNow("Main");
    }

    bool loaded = false;

    template <typename T> T* get(const std::string& path) const {
        SceneObject* o = const_cast<Engine&>(engine).scene().find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    SceneObject* object(const std::string& path) { return engine.scene().find(path); }
    void runSeconds(double seconds) {
        const int frames = static_cast<int>(seconds / engine.settings().frameDelta + 0.5);
        for (int i = 0; i < frames; ++i) engine.runFrame();
    }

    static Files withDefaults(const std::string& objects, Files extra) {
        Files files{{"build.json", R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J"},
                    {"resources.json", kTestResources},
                    {"anim/Door.json", kTestGraph},
                    {"scenes/Main.json", "{\"objects\": " + objects + "}"}};
        for (auto& [name, text] : extra) files[name] = std::move(text);
        return files;
    }
};

}  // namespace cb::test
