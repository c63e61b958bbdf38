/*
 * Runs a shared, read-only graph: the graph holds the rules, while this object holds only
 * parameter values, a state index and a normalized time. values_ runs parallel to the graph's
 * parameter list, and reset() rebuilds it whenever the graph is set. Setters and getters pass
 * through resolve(), which turns a name or number into a checked index. update() moves time first,
 * then looks for a transition; take() consumes its triggers and enter() changes the state. play()
 * reaches enter() directly and leaves triggers alone.
 */
#include "platform/anim/AnimationStateMachine.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace cb {

namespace {
using Type = AnimationParameterType;
using Kind = AnimationGraph::ConditionKind;
}  // namespace

AnimationStateMachine::AnimationStateMachine(std::shared_ptr<const AnimationGraph> graph) {
    setGraph(std::move(graph));
}

void AnimationStateMachine::setGraph(std::shared_ptr<const AnimationGraph> graph) {
    // Stored before reset(), which reads the defaults and the starting state from graph_.
    graph_ = std::move(graph);
    reset();
}

void AnimationStateMachine::clearGraph() { setGraph(nullptr); }

void AnimationStateMachine::reset() {
    // Cleared before the null test, so removing a graph leaves no values, state or time behind
    // from the old one.
    values_.clear();
    state_ = 0;
    normalizedTime_ = 0.0;
    if (!graph_) return;
    // Pushed in the graph's own order, so that values_[i] belongs to parameters()[i]. All index
    // access below relies on this.
    for (const auto& parameter : graph_->parameters()) values_.push_back(parameter.initial);
    state_ = graph_->defaultState();
}

// --- parameters --------------------------------------------------------------------------------

bool AnimationStateMachine::accepts(std::size_t parameter, Access access) const {
    // Indexes the graph without checks. Both resolve() overloads establish that there is a graph
    // and that the index is in range before they call this or warnType().
    const Type type = graph_->parameters()[parameter].type;
    switch (access) {
        case Access::Float: return type == Type::Float;
        case Access::Int: return type == Type::Int;
        case Access::Bool: return type == Type::Bool;
        case Access::Trigger: return type == Type::Trigger;
        case Access::BoolOrTrigger: return type == Type::Bool || type == Type::Trigger;
    }
    return false;
}

void AnimationStateMachine::warnType(std::size_t parameter, Access access) const {
    const auto& p = graph_->parameters()[parameter];
    // The starting text serves BoolOrTrigger, which is why that case below only breaks.
    const char* wanted = "a bool or a trigger";
    switch (access) {
        case Access::Float: wanted = "a float"; break;
        case Access::Int: wanted = "an int"; break;
        case Access::Bool: wanted = "a bool"; break;
        case Access::Trigger: wanted = "a trigger"; break;
        case Access::BoolOrTrigger: break;
    }
    Log::warning("animation graph \"", graph_->name(), "\": parameter \"", p.name, "\" is ",
                 p.type == Type::Int ? "an " : "a ", animationParameterTypeName(p.type), ", not ", wanted);
}

// The gate for access by name. An empty result tells a setter to write nothing and a getter to
// return zero or false. Without a graph it is empty with no warning; an unknown name or wrong type
// is logged first.
std::optional<std::size_t> AnimationStateMachine::resolve(std::string_view name, Access access) const {
    if (!graph_) return std::nullopt;
    const auto index = graph_->findParameter(name);
    if (!index) {
        Log::warning("animation graph \"", graph_->name(), "\": no parameter \"", name, "\"");
        return std::nullopt;
    }
    if (!accepts(*index, access)) {
        warnType(*index, access);
        return std::nullopt;
    }
    return index;
}

std::optional<std::size_t> AnimationStateMachine::resolve(std::size_t parameter, Access access) const {
    if (!graph_) return std::nullopt;
    // values_ has one entry for each parameter after reset(), so its size is the bound: with 3
    // parameters, 0 to 2 pass and 3 is reported.
    if (parameter >= values_.size()) {
        Log::warning("animation graph \"", graph_->name(), "\": no parameter #", parameter, " (it has ", values_.size(),
                     ")");
        return std::nullopt;
    }
    if (!accepts(parameter, access)) {
        warnType(parameter, access);
        return std::nullopt;
    }
    return parameter;
}

// Only the member of the value that matches the checked type is written. Reading a different
// member later would not give this value converted.
void AnimationStateMachine::setFloat(std::string_view name, float value) {
    if (auto i = resolve(name, Access::Float)) values_[*i].f = value;
}
void AnimationStateMachine::setInt(std::string_view name, int value) {
    if (auto i = resolve(name, Access::Int)) values_[*i].i = value;
}
void AnimationStateMachine::setBool(std::string_view name, bool value) {
    if (auto i = resolve(name, Access::Bool)) values_[*i].b = value;
}
// A trigger is kept in the same member `b` as a bool. What sets it apart is its declared type and
// that take() clears it.
void AnimationStateMachine::setTrigger(std::string_view name) {
    if (auto i = resolve(name, Access::Trigger)) values_[*i].b = true;
}
void AnimationStateMachine::resetTrigger(std::string_view name) {
    if (auto i = resolve(name, Access::Trigger)) values_[*i].b = false;
}
float AnimationStateMachine::getFloat(std::string_view name) const {
    const auto i = resolve(name, Access::Float);
    return i ? values_[*i].f : 0.0f;
}
int AnimationStateMachine::getInt(std::string_view name) const {
    const auto i = resolve(name, Access::Int);
    return i ? values_[*i].i : 0;
}
bool AnimationStateMachine::getBool(std::string_view name) const {
    // Wider than setBool(): a trigger may be read here to see whether it is still pending, but
    // writing one through setBool() is refused with a warning.
    const auto i = resolve(name, Access::BoolOrTrigger);
    return i ? values_[*i].b : false;
}

// The overloads by index skip the name search but keep the same range and type checks, with the
// same results on failure.
void AnimationStateMachine::setFloat(std::size_t parameter, float value) {
    if (auto i = resolve(parameter, Access::Float)) values_[*i].f = value;
}
void AnimationStateMachine::setInt(std::size_t parameter, int value) {
    if (auto i = resolve(parameter, Access::Int)) values_[*i].i = value;
}
void AnimationStateMachine::setBool(std::size_t parameter, bool value) {
    if (auto i = resolve(parameter, Access::Bool)) values_[*i].b = value;
}
void AnimationStateMachine::setTrigger(std::size_t parameter) {
    if (auto i = resolve(parameter, Access::Trigger)) values_[*i].b = true;
}
void AnimationStateMachine::resetTrigger(std::size_t parameter) {
    if (auto i = resolve(parameter, Access::Trigger)) values_[*i].b = false;
}
float AnimationStateMachine::getFloat(std::size_t parameter) const {
    const auto i = resolve(parameter, Access::Float);
    return i ? values_[*i].f : 0.0f;
}
int AnimationStateMachine::getInt(std::size_t parameter) const {
    const auto i = resolve(parameter, Access::Int);
    return i ? values_[*i].i : 0;
}
bool AnimationStateMachine::getBool(std::size_t parameter) const {
    const auto i = resolve(parameter, Access::BoolOrTrigger);
    return i ? values_[*i].b : false;
}

// --- time and transitions ----------------------------------------------------------------------

bool AnimationStateMachine::conditionsHold(const AnimationGraph::Transition& transition) const {
    // All conditions must hold, and the first that fails ends the search. A transition with no
    // conditions therefore holds at once, leaving only its exit time, if it has one, to delay it.
    for (const auto& c : graph_->conditionsOf(transition)) {
        if (c.parameter >= values_.size()) return false;  // a graph the loader did not build
        const auto& v = values_[c.parameter];
        // Starts as false so that a kind none of the cases handles blocks the transition instead
        // of letting it through.
        bool holds = false;
        switch (c.kind) {
            case Kind::IsTrue:
            case Kind::TriggerSet: holds = v.b; break;
            case Kind::IsFalse: holds = !v.b; break;
            // Strict comparison: with a threshold of 0.5, a value of exactly 0.5 satisfies neither
            // FloatGreater nor FloatLess. The int comparisons below are strict in the same way.
            case Kind::FloatGreater: holds = v.f > c.floatValue; break;
            case Kind::FloatLess: holds = v.f < c.floatValue; break;
            case Kind::IntEquals: holds = v.i == c.intValue; break;
            case Kind::IntNotEquals: holds = v.i != c.intValue; break;
            case Kind::IntGreater: holds = v.i > c.intValue; break;
            case Kind::IntLess: holds = v.i < c.intValue; break;
        }
        if (!holds) return false;
    }
    return true;
}

void AnimationStateMachine::take(const AnimationGraph::Transition& transition) {
    // Only triggers tested by the chosen transition are consumed. Others stay set for a later one,
    // and a bool tested with IsTrue keeps its value.
    for (const auto& c : graph_->conditionsOf(transition))
        if (c.kind == Kind::TriggerSet && c.parameter < values_.size()) values_[c.parameter].b = false;
    enter(transition.target, transition.offset);
}

void AnimationStateMachine::enter(std::size_t state, double normalizedTime) {
    const auto states = graph_->states();
    // An index outside the graph leaves the present state and time untouched.
    if (state >= states.size()) return;
    // NaN compares false with 0, so the sign test alone would let it through; isfinite catches it
    // along with the infinities. All of these start at 0.
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.0) normalizedTime = 0.0;
    // A start at 2.5 stays 2.5 in a looping state and becomes 1 in a state that does not loop.
    if (!states[state].loop) normalizedTime = std::min(normalizedTime, 1.0);
    state_ = state;
    normalizedTime_ = normalizedTime;
}

void AnimationStateMachine::update(float dt) {
    if (!graph_) return;
    const auto states = graph_->states();
    if (state_ >= states.size()) return;
    const auto& state = states[state_];
    // A bad or negative dt becomes a step of 0 instead of an early return, so transitions are
    // still tried on that update.
    const double step = std::isfinite(dt) && dt > 0.0f ? static_cast<double>(dt) : 0.0;
    // With dt 0.5, speed 1 and length 2, the time grows by 0.25 of a play.
    normalizedTime_ += step * state.speed / state.length;
    if (!state.loop) normalizedTime_ = std::min(normalizedTime_, 1.0);

    // Time has already advanced, so a state that reaches 1 in this update can leave through an
    // exit time of 1 in the same call. The order of the list is the priority.
    for (const auto& transition : graph_->transitionsFrom(state_)) {
        // The time is not wrapped at each loop, so an exit time of 0.9 holds the transition back
        // only during the first play; at 1.2 it is already met.
        if (transition.hasExitTime && normalizedTime_ < transition.exitTime) continue;
        if (!conditionsHold(transition)) continue;
        take(transition);
        // Returning here limits an update to one transition and keeps the loops from going on with
        // the old state's list after state_ has changed.
        return;
    }
    // Reached only when none of the state's own transitions was taken, so those have priority over
    // these.
    for (const auto& transition : graph_->anyStateTransitions()) {
        // Without this skip, a condition that stays true would enter the same state again on each
        // update and hold its time at the transition's offset.
        if (transition.target == state_ && !transition.canTransitionToSelf) continue;
        if (!conditionsHold(transition)) continue;
        take(transition);
        return;
    }
}

// --- states ------------------------------------------------------------------------------------

bool AnimationStateMachine::play(std::string_view state, float normalizedTime) {
    if (!graph_) return false;
    const auto index = graph_->findState(state);
    if (!index) {
        Log::warning("animation graph \"", graph_->name(), "\": no state \"", state, "\"");
        return false;
    }
    enter(*index, normalizedTime);
    return true;
}

bool AnimationStateMachine::play(std::size_t state, float normalizedTime) {
    if (!graph_) return false;
    // Checked here because enter() ignores a bad index silently, while the caller needs a warning
    // and a false result.
    if (state >= graph_->states().size()) {
        Log::warning("animation graph \"", graph_->name(), "\": no state #", state, " (it has ",
                     graph_->states().size(), ")");
        return false;
    }
    enter(state, normalizedTime);
    return true;
}

void AnimationStateMachine::restart() {
    // Keeps the state, the parameters and any pending triggers; only the time goes back.
    if (graph_) normalizedTime_ = 0.0;
}

std::optional<std::size_t> AnimationStateMachine::currentState() const {
    // The range test covers a graph without states, where state_ is not a usable index.
    if (!graph_ || state_ >= graph_->states().size()) return std::nullopt;
    return state_;
}

std::string_view AnimationStateMachine::currentStateName() const {
    const auto state = currentState();
    // The view borrows the name from the graph, so it must not be kept after the graph is
    // released.
    return state ? std::string_view(graph_->states()[*state].name) : std::string_view();
}

bool AnimationStateMachine::isInState(std::string_view state) const {
    // currentState() is asked first because the name is empty without a graph: comparing names
    // alone would answer true for an empty argument.
    return currentState() && currentStateName() == state;
}

}  // namespace cb
