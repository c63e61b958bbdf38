#pragma once
// The run-time side of an animation graph: parameter values, the current state and its
// normalized time, advanced once per frame by whoever owns it.
//
// Graph:
// - Shares an immutable graph; `setGraph` (also with the graph already in use) starts over: every
//   parameter back to its default, the default state at normalized time 0. No graph is a valid
//   state: every call is then a quiet no-op and reads give 0, false, no state and time 0.
//
// Parameters:
// - Values persist across states; a trigger stays set until a transition consumes it or
//   `resetTrigger` clears it.
// - By name (a binary search, no allocation) or by the index `AnimationGraph::findParameter` gives.
// - An unknown name or index, or a call of the wrong type, writes one warning line naming the
//   parameter and changes nothing; a read then gives the type's zero.
//
// Time and transitions (`update`):
// - The current state's normalized time advances by dt × speed / length (dt in seconds; a negative
//   or non-finite dt counts as 0). It counts plays: a looping state goes on past 1 (2.5 = two and a
//   half loops), a state that does not loop stops at exactly 1.
// - Then transitions are tried: the current state's own in file order, then the any-state ones
//   (skipping those into the current state unless they allow it). The first whose conditions all
//   hold, and whose exit time the normalized time has reached, is taken: every trigger in its
//   conditions is consumed and the target starts at the transition's offset. At most one per update;
//   the new state's time starts advancing at the next update.
// - No heap allocation.
//
// States:
// - `play` jumps to a state at once (no transition), at the given normalized time (clamped to >= 0,
//   and to <= 1 for a state that does not loop); `restart` sets the current state's time back to 0.

#include "platform/content/AnimationGraph.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace cb {

class AnimationStateMachine {
public:
    AnimationStateMachine() = default;
    explicit AnimationStateMachine(std::shared_ptr<const AnimationGraph> graph);

    void setGraph(std::shared_ptr<const AnimationGraph> graph);
    void clearGraph();
    bool hasGraph() const { return graph_ != nullptr; }
    const std::shared_ptr<const AnimationGraph>& graph() const { return graph_; }
    // Parameters to their defaults and the default state at time 0, keeping the graph.
    void reset();

    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    int getInt(std::string_view name) const;
    bool getBool(std::string_view name) const;  // a bool's value, or whether a trigger is set

    void setFloat(std::size_t parameter, float value);
    void setInt(std::size_t parameter, int value);
    void setBool(std::size_t parameter, bool value);
    void setTrigger(std::size_t parameter);
    void resetTrigger(std::size_t parameter);
    float getFloat(std::size_t parameter) const;
    int getInt(std::size_t parameter) const;
    bool getBool(std::size_t parameter) const;

    void update(float dt);

    // Returns false (after a warning) when the graph has no such state.
    bool play(std::string_view state, float normalizedTime = 0.0f);
    bool play(std::size_t state, float normalizedTime = 0.0f);
    void restart();

    std::optional<std::size_t> currentState() const;
    std::string_view currentStateName() const;  // "" without a graph
    bool isInState(std::string_view state) const;
    float normalizedTime() const { return graph_ ? static_cast<float>(normalizedTime_) : 0.0f; }

private:
    enum class Access { Float, Int, Bool, Trigger, BoolOrTrigger };

    std::optional<std::size_t> resolve(std::string_view name, Access access) const;
    std::optional<std::size_t> resolve(std::size_t parameter, Access access) const;
    bool accepts(std::size_t parameter, Access access) const;
    void warnType(std::size_t parameter, Access access) const;
    bool conditionsHold(const AnimationGraph::Transition& transition) const;
    void take(const AnimationGraph::Transition& transition);
    void enter(std::size_t state, double normalizedTime);

    std::shared_ptr<const AnimationGraph> graph_;
    std::vector<AnimationGraph::Value> values_;
    std::size_t state_ = 0;
    double normalizedTime_ = 0.0;  // double so that hours of looping keep frame resolution
};

}  // namespace cb
