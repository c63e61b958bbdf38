#pragma once
// A small stage for front-end tests of scenes built in code: an engine with analytics, adverts
// and a headless web opener, objects built with their fields set before any hook runs, and time
// run in frames or seconds. Tests that play the real content start through the GameHost instead.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/WebOpener.h"

namespace cb::test {

class Stage {
public:
    Stage() {
        engine.provide(analytics);
        engine.provide(adverts);
        engine.provide(webOpener);
    }

    // Builds a tree with `make` (no hooks yet), then runs its creation pass.
    SceneObject& build(const std::function<SceneObject&(Engine&)>& make) {
        engine.beginBuild();
        SceneObject& root = make(engine);
        engine.endBuild();
        engine.creationPass(root);
        return root;
    }

    // A build list whose scenes are empty, so that loads by name or index can be watched.
    void emptyScenes(std::vector<std::string> names) {
        engine.scenes().setBuildList(std::move(names));
        engine.scenes().setBuilder(
            [](Engine& e, const std::string& name, int index) { return std::make_unique<Scene>(e, name, index); });
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame();
    }
    // Runs frames until `seconds` more of real time have passed.
    void seconds(double s) {
        const double until = engine.time().realTime() + s - 1e-9;
        while (engine.time().realTime() < until) engine.runFrame();
    }

    std::string sceneName() { return engine.scene().name(); }

    LogCapture log;
    Engine engine;
    std::shared_ptr<Analytics> analytics = std::make_shared<Analytics>();
    std::shared_ptr<Adverts> adverts = std::make_shared<Adverts>();
    std::shared_ptr<WebOpener> webOpener = std::make_shared<WebOpener>();  // checks and logs, never launches
};

}  // namespace cb::test
