#pragma once
// An animation controller on a scene object: plays a named animation graph with an
// AnimationStateMachine, advanced by the game delta every frame.
//
// - Fields "controller" (a named resource, "Animators/<graph file stem>") and "speed" (playback
//   speed, default 1; below 0 counts as 0). Operations "setTrigger"(text), "resetTrigger"(text)
//   and "play"(text, the state at time 0).
// - The graph is looked up in the engine's Resources the first time anything asks, so an
//   animator on an inactive object can be set up before it is shown. `setController` replaces
//   the graph and starts over (parameters to defaults, the default state at time 0).
// - A controller name that is no graph (unknown, another kind, empty) leaves no graph: reads
//   give 0, false, "" and time 0, and every call is quiet. That is how the game switches a
//   character's animation off.
// - With a graph, a call the graph cannot take (unknown parameter or state, wrong type) writes
//   one warning naming the graph and the parameter, and changes nothing.
// - `onTick` advances by the game delta × speed, so the time scale 0 of a paused level holds
//   every animation still. A disabled animator holds still too, and keeps its state.

#include <string>
#include <string_view>

#include "platform/anim/AnimationStateMachine.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Animator : public Component {
public:
    void setFloat(std::string_view name, float value) { machine().setFloat(name, value); }
    void setInteger(std::string_view name, int value) { machine().setInt(name, value); }
    void setBool(std::string_view name, bool value) { machine().setBool(name, value); }
    void setTrigger(std::string_view name) { machine().setTrigger(name); }
    void resetTrigger(std::string_view name) { machine().resetTrigger(name); }
    float getFloat(std::string_view name) const { return machine().getFloat(name); }
    int getInteger(std::string_view name) const { return machine().getInt(name); }
    bool getBool(std::string_view name) const { return machine().getBool(name); }

    // The base layer's current state: its name ("" without a graph), and how many times it has
    // played (1 = once; a state that does not loop stops at 1).
    std::string_view currentStateName() const { return machine().currentStateName(); }
    bool isInState(std::string_view state) const { return machine().isInState(state); }
    float normalizedTime() const { return machine().normalizedTime(); }

    // Jumps to a state at once; false (after a warning) when there is no such state, and false
    // quietly without a graph.
    bool play(std::string_view state, float normalizedTime = 0.0f);
    // The current state from its start.
    void restartState() { machine().restart(); }

    const ResourceRef& controller() const { return controller_; }
    void setController(ResourceRef controller);
    void setController(std::string_view name) { setController(ResourceRef{std::string(name)}); }
    bool hasGraph() const { return machine().hasGraph(); }

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    // For tests and tools that need the machine itself.
    const AnimationStateMachine& stateMachine() const { return machine(); }

    void onTick() override;

private:
    AnimationStateMachine& machine() const;
    void setTriggerOp(std::string name) { setTrigger(name); }
    void resetTriggerOp(std::string name) { resetTrigger(name); }
    void playOp(std::string state) { play(state); }

    ResourceRef controller_;
    float speed_ = 1.0f;
    // Looked up on first use: resolving is part of reading, not of the animator's value.
    mutable AnimationStateMachine machine_;
    mutable bool resolved_ = false;
    static const bool registered_;
};

}  // namespace cb
