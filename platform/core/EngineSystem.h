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
    // Once a frame, right after the tick pass (frame step 4), with the frame's game delta (0 while
    // the time scale is 0): moves what the scripts steered this frame (navigation agents) before
    // routines and late ticks read it.
    virtual void frameTick(double /*dt*/) {}
    // After the new scene's creation pass, before its start pass.
    virtual void sceneActivated(Scene& /*scene*/) {}
    // Before the old scene's objects are torn down.
    virtual void sceneTearingDown(Scene& /*scene*/) {}
    // The very end of each frame, after destroys and scene loads.
    virtual void endOfFrame() {}
};

}  // namespace cb
