#pragma once
// Engine systems: services that take part in the frame (physics, navigation, the preference
// store's commit). Each hook is optional; the engine calls them in the order systems were added.

namespace cb {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // One fixed physics step of `dt` game seconds (frame step 3).
    virtual void fixedStep(double /*dt*/) {}
    // After the new scene's creation pass, before its start pass.
    virtual void sceneActivated(Scene& /*scene*/) {}
    // Before the old scene's objects are torn down.
    virtual void sceneTearingDown(Scene& /*scene*/) {}
    // The very end of each frame, after destroys and scene loads.
    virtual void endOfFrame() {}
};

}  // namespace cb
