#pragma once
// An animation graph: the parameters, states and transitions of one animated character or prop,
// loaded once from content and shared read-only by every state machine that plays it.
//
// - Names are interned at load: parameters and states are addressed by index at run time, and a
//   lookup by name is a binary search over a sorted index (no allocation, no hashing).
// - Lengths are seconds of clip at speed 1; normalized times count plays of the state (1 = once).
// - A refused document yields no graph and every problem found, each located by JSON pointer.
// - Transitions are instantaneous; a "duration" in the file is kept for the record only.
//
// File format (all fields but those marked optional are required):
//
//   {
//     "parameters": [                                   optional
//       { "name": "Speed", "type": "float", "default": 0.0 },   types: float, int, bool, trigger
//       { "name": "Dead",  "type": "trigger" }                  triggers take no default
//     ],
//     "defaultState": "Idle",
//     "states": [
//       { "name": "Idle", "length": 2.0, "loop": true,          loop (false), speed (1) optional
//         "transitions": [                                       optional, tried in this order
//           { "to": "Walk", "when": ["Speed > 0.1"] },
//           { "to": "Wave", "when": "Greet", "exitTime": 0.5 }   a single condition may be a string
//         ] }
//     ],
//     "anyState": [                                     optional, tried after the state's own
//       { "to": "Die", "when": ["Dead"] }               "canTransitionToSelf" (false) optional
//     ]
//   }
//
// Conditions, all of which must hold: `Flag` (bool true, or trigger set), `!Flag` (bool false),
// `Speed > 0.5` / `Speed < 0.5` (float), `Kind == 2`, `Kind != 2`, `Kind > 2`, `Kind < 2` (int).
// Names are case-sensitive; a parameter name may not hold '<', '>', '=' or '!'.
// A transition from a state needs a condition or an "exitTime" (normalized, >= 0: it waits until
// the state has played that far; a state that does not loop never passes 1). Any-state
// transitions take no exit time. "offset" (optional, 0..1) is where the target state starts;
// "duration" (optional, seconds) is accepted and ignored. Unknown fields are refused.

#include "platform/content/ContentError.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

enum class AnimationParameterType : std::uint8_t { Float, Int, Bool, Trigger };

// "float", "int", "bool" or "trigger", as the file spells them.
const char* animationParameterTypeName(AnimationParameterType type);

class AnimationGraph {
public:
    // A parameter's value; only the member of the parameter's type is meaningful (triggers use b).
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    struct Parameter {
        std::string name;
        AnimationParameterType type = AnimationParameterType::Float;
        Value initial;
    };

    enum class ConditionKind : std::uint8_t {
        IsTrue,
        IsFalse,
        TriggerSet,
        FloatGreater,
        FloatLess,
        IntEquals,
        IntNotEquals,
        IntGreater,
        IntLess
    };

    struct Condition {
        ConditionKind kind = ConditionKind::IsTrue;
        std::uint32_t parameter = 0;
        float floatValue = 0.0f;
        int intValue = 0;
    };

    struct Transition {
        std::uint32_t target = 0;
        std::uint32_t firstCondition = 0;
        std::uint32_t conditionCount = 0;
        bool hasExitTime = false;
        float exitTime = 0.0f;             // normalized time of the source state
        float offset = 0.0f;               // normalized time the target starts at
        float duration = 0.0f;             // seconds; recorded, not blended
        bool canTransitionToSelf = false;  // any-state transitions only
    };

    struct State {
        std::string name;
        float length = 1.0f;  // seconds, > 0
        bool loop = false;
        float speed = 1.0f;  // >= 0
        std::uint32_t firstTransition = 0;
        std::uint32_t transitionCount = 0;
    };

    struct Result {
        std::shared_ptr<const AnimationGraph> graph;  // empty when refused
        ContentErrors errors;
        explicit operator bool() const { return graph != nullptr; }
    };

    // Loading:
    // - `fileName` is the name every error and run-time warning carries (as the author names it).
    // - All problems of the document are listed at once; a graph is returned only when none.
    static Result load(const nlohmann::json& document, std::string_view fileName);
    // Reads and parses `path` first; unreadable or malformed JSON is one located error.
    static Result loadFile(const std::filesystem::path& path, std::string_view fileName);

    // Reading (all checked: an index out of range gives an empty span or std::nullopt).
    const std::string& name() const { return name_; }
    std::span<const Parameter> parameters() const { return parameters_; }
    std::span<const State> states() const { return states_; }
    std::size_t defaultState() const { return defaultState_; }
    std::span<const Transition> transitionsFrom(std::size_t state) const;
    std::span<const Transition> anyStateTransitions() const;
    std::span<const Condition> conditionsOf(const Transition& transition) const;

    std::optional<std::size_t> findParameter(std::string_view name) const;
    std::optional<std::size_t> findState(std::string_view name) const;

private:
    AnimationGraph() = default;

    std::string name_;
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;  // per state in state order, then the any-state ones
    std::vector<Condition> conditions_;
    std::uint32_t firstAnyState_ = 0;
    std::uint32_t anyStateCount_ = 0;
    std::size_t defaultState_ = 0;
    std::vector<std::uint32_t> parametersByName_;  // indices sorted by name
    std::vector<std::uint32_t> statesByName_;
};

}  // namespace cb
