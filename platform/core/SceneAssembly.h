#pragma once
// How scenes and objects are put together outside the frame: the build scope and the passes that
// bring what was built to life. Only what builds scenes reaches these: the content loader, the
// physics probes, the scenario runner's start, and tests and benchmarks that build a world by
// hand. The game folders never include this file (the layer table says so); they load scenes with
// the scene manager and spawn templates through the content library.
//
// - A build scope holds the engine's hooks back for what is made while it is open: objects and
//   components come in without a hook, so that their fields can be set first. It closes itself
//   when it goes out of scope, however its block is left; scopes nest, and hooks come back when
//   the outermost one closes.
// - The creation pass then runs the created and enabled hooks over a built subtree; the start
//   pass starts what is due.
// - `activateScene` and `tearDownScene` are the engine's between frames, as Engine.h says.

#include <memory>

#include "platform/core/Engine.h"

namespace cb {

class BuildScope {
public:
    explicit BuildScope(Engine& engine) : engine_(engine) { engine_.beginBuild(); }
    ~BuildScope() { close(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

    // Closes it before its end of scope (a build that goes on to its creation pass in the same
    // block); once only, the end of scope then does nothing.
    void close() {
        if (!open_) return;
        open_ = false;
        engine_.endBuild();
    }

private:
    Engine& engine_;
    bool open_ = true;
};

struct SceneAssembly {
    // The creation pass over an object and its subtree, then nothing else; used after a build.
    static void creationPass(Engine& engine, SceneObject& root) { engine.creationPass(root); }
    static void startPass(Engine& engine) { engine.startPass(); }
    // Replaces the loaded scene: teardown (unless done already), install, creation pass, systems,
    // the destroys asked for meanwhile, start pass.
    static void activateScene(Engine& engine, std::unique_ptr<Scene> scene) { engine.activateScene(std::move(scene)); }
    // Tears the loaded scene down now, ahead of building the next one; the scene stays installed,
    // empty of hooks, until `activateScene` replaces it. Once per scene.
    static void tearDownScene(Engine& engine) { engine.tearDownScene(); }
};

}  // namespace cb
