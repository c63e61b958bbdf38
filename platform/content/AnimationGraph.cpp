/*
 * Reads an animation graph from JSON, gathering problems with their paths in the document, and
 * builds the graph only when there are none. GraphReader takes parameters, states, the default
 * state and then transitions, because the later steps turn names from the earlier ones into
 * indices. Transitions and conditions end up in two flat arrays: a state holds a first index and a
 * count into one, a transition into the other, and the finished graph hands these runs out as
 * spans. Names are found by binary search through index lists sorted once at load.
 */
#include "platform/content/AnimationGraph.h"

#include "platform/content/ContentJson.h"
#include "platform/core/MessageText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>

namespace cb {

// The words are the same ones parseType accepts, so messages and graph files share one spelling.
const char* animationParameterTypeName(AnimationParameterType type) {
    switch (type) {
        case AnimationParameterType::Float: return "float";
        case AnimationParameterType::Int: return "int";
        case AnimationParameterType::Bool: return "bool";
        case AnimationParameterType::Trigger: return "trigger";
    }
    return "?";
}

namespace {

using json = nlohmann::json;
using Type = AnimationParameterType;
using Kind = AnimationGraph::ConditionKind;

// Extends a path by one step. The document itself is the empty path, so "states" below it becomes
// "/states". Keys can come straight from the file and are escaped; an index needs no escaping.
std::string child(const std::string& at, std::string_view key) {
    return at + "/" + ContentErrors::escape(std::string(key));
}
std::string child(const std::string& at, std::size_t index) { return at + "/" + std::to_string(index); }
std::string inQuotes(std::string_view text) { return quoteForMessage(text); }

// Strips spaces and tabs at both ends; text of nothing else gives an empty view. The result points
// into `text` and must not outlive it.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// An exact match, letter case included: "Float" is not a type.
std::optional<Type> parseType(std::string_view text) {
    if (text == "float") return Type::Float;
    if (text == "int") return Type::Int;
    if (text == "bool") return Type::Bool;
    if (text == "trigger") return Type::Trigger;
    return std::nullopt;
}

// The object's fields that the format does not know, each reported with the ones it does.
void checkFields(const json& object, std::initializer_list<std::string_view> known, const std::string& at,
                 ContentErrors& errors) {
    for (const auto& [key, value] : object.items()) {
        // An unknown field counts as an error like any other, so a misspelt key stops the load and
        // does not silently leave a default in place.
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string expected;
        for (auto name : known) expected += (expected.empty() ? "" : ", ") + std::string(name);
        errors.add(child(at, key), "unknown field " + inQuotes(key) + " (expected one of: " + expected + ")");
    }
}

// Null means the key is absent. A key that is present with the JSON value null gives a pointer to
// that value, which the callers then report as the wrong type.
const json* field(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An empty result means the problem has been reported, so callers add nothing. A missing key is
// reported at the object, a bad value at the key itself.
std::optional<std::string> readName(const json& object, const char* key, const std::string& at, ContentErrors& errors) {
    const json* value = field(object, key);
    if (!value) {
        errors.add(at, "missing " + inQuotes(key));
        return std::nullopt;
    }
    if (!value->is_string()) {
        errors.add(child(at, key), std::string("must be a string, not ") + value->type_name());
        return std::nullopt;
    }
    auto text = value->get<std::string>();
    if (text.empty()) {
        errors.add(child(at, key), "must not be empty");
        return std::nullopt;
    }
    return text;
}

// A finite number within [minimum, maximum]; absent gives `fallback`.
std::optional<float> readNumber(const json& object, const char* key, const std::string& at, ContentErrors& errors,
                                float fallback, double minimum, double maximum, const char* range) {
    const json* value = field(object, key);
    // The fallback is returned without a range check and without an error, so an empty result can
    // only mean a reported problem.
    if (!value) return fallback;
    if (!value->is_number()) {
        errors.add(child(at, key), std::string("must be a number, not ") + value->type_name());
        return std::nullopt;
    }
    const double number = value->get<double>();
    // The range is tested on the double, before the value is narrowed: 1e39 is refused against
    // kFloatMax here and never reaches the cast to float.
    if (!std::isfinite(number) || number < minimum || number > maximum) {
        std::ostringstream out;
        out << number << " is out of range: must be " << range;
        errors.add(child(at, key), out.str());
        return std::nullopt;
    }
    return static_cast<float>(number);
}

// Follows readNumber: absent gives the fallback, and empty means reported. The numbers 0 and 1 are
// not taken as booleans.
std::optional<bool> readBool(const json& object, const char* key, const std::string& at, ContentErrors& errors,
                             bool fallback) {
    const json* value = field(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        errors.add(child(at, key), std::string("must be true or false, not ") + value->type_name());
        return std::nullopt;
    }
    return value->get<bool>();
}

// Kept as a double so that values can be compared with it before they are narrowed to float.
constexpr double kFloatMax = std::numeric_limits<float>::max();

// A parameter as read so far: a bad type leaves `type` empty, so conditions on it stay quiet
// instead of piling follow-up errors on the one already reported.
struct ParameterEntry {
    std::string name;
    std::optional<Type> type;
    AnimationGraph::Value initial;
    // The path of this entry, kept so that a later duplicate can say where the first one is.
    std::string at;
};

// A state whose name was accepted. A length, loop or speed that was refused holds its default
// here, which does no harm because the reported error keeps the graph from being built.
struct StateEntry {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    float speed = 1.0f;
    std::string at;
};

// Collects the pieces of one graph and adds problems to `errors_`, which must outlive it. The read
// methods must run in the order parameters, states, default state, transitions, since a name can
// be resolved only once its list has been read. `fill` is meant for a run that ended without
// errors.
class GraphReader {
public:
    explicit GraphReader(ContentErrors& errors) : errors_(errors) {}

    void readParameters(const json& document) {
        const json* list = field(document, "parameters");
        // Parameters are optional: a graph can do without them if its transitions use exit times
        // alone.
        if (!list) return;
        if (!list->is_array()) {
            errors_.add("/parameters", std::string("must be an array of parameters, not ") + list->type_name());
            return;
        }
        for (std::size_t i = 0; i < list->size(); ++i) readParameter((*list)[i], child("/parameters", i));
    }

    void readStates(const json& document) {
        const json* list = field(document, "states");
        if (!list) {
            errors_.add("", "missing \"states\"");
            return;
        }
        if (!list->is_array()) {
            errors_.add("/states", std::string("must be an array of states, not ") + list->type_name());
            return;
        }
        if (list->empty()) errors_.add("/states", "a graph needs at least one state");
        for (std::size_t i = 0; i < list->size(); ++i) readState((*list)[i], child("/states", i));
    }

    std::optional<std::size_t> readDefaultState(const json& document) {
        auto name = readName(document, "defaultState", "", errors_);
        if (!name) return std::nullopt;
        // The result is empty for a missing name and for an unknown one, and both have been
        // reported by the time it returns.
        auto index = findState(*name);
        if (!index) errors_.add("/defaultState", "unknown state " + inQuotes(*name));
        return index;
    }

    // Transitions come after all names are known, so a state may name one listed after it.
    void readTransitions(const json& document) {
        const json* states = field(document, "states");
        std::vector<std::uint32_t> counts;
        // A missing or malformed list was reported by readStates, so it is passed over quietly
        // here.
        if (states && states->is_array()) {
            for (std::size_t i = 0; i < states->size(); ++i) {
                const json& state = (*states)[i];
                // Each state's transitions are appended together, so a first index and a count
                // describe them. If the first state has 2 and the second has 3, the runs are 0
                // with count 2 and 2 with count 3.
                const std::size_t before = transitions_.size();
                // An entry's place in the file is not its state index once an entry has been
                // refused: with Idle, a nameless entry and Walk, the indices are 0, none and 1.
                // The transitions of a refused entry are still read, so their own problems are
                // reported too.
                const auto stateIndex = i < stateOfEntry_.size() ? stateOfEntry_[i] : std::nullopt;
                if (state.is_object()) {
                    if (const json* list = field(state, "transitions"))
                        readTransitionList(*list, child(child("/states", i), "transitions"), false, stateIndex);
                }
                if (stateIndex) firstTransition_[*stateIndex] = static_cast<std::uint32_t>(before);
                if (stateIndex)
                    transitionCount_[*stateIndex] = static_cast<std::uint32_t>(transitions_.size() - before);
            }
        }
        // The any-state transitions come after those of all states and form the last run: with 5
        // state transitions, they start at index 5.
        firstAnyState_ = static_cast<std::uint32_t>(transitions_.size());
        if (const json* list = field(document, "anyState")) readTransitionList(*list, "/anyState", true, std::nullopt);
        anyStateCount_ = static_cast<std::uint32_t>(transitions_.size() - firstAnyState_);
    }

    void fill(std::vector<AnimationGraph::Parameter>& parameters, std::vector<AnimationGraph::State>& states,
              std::vector<AnimationGraph::Transition>& transitions, std::vector<AnimationGraph::Condition>& conditions,
              std::uint32_t& firstAnyState, std::uint32_t& anyStateCount) const {
        // The order of entries is kept, because conditions refer to parameters by position. A
        // missing type always comes with a reported error, so `load` never gets here with one.
        for (const auto& entry : parameters_)
            parameters.push_back({entry.name, entry.type.value_or(Type::Float), entry.initial});
        // `firstTransition_` and `transitionCount_` have one element per state, in the same order
        // as `states_`.
        for (std::size_t i = 0; i < states_.size(); ++i) {
            const auto& entry = states_[i];
            states.push_back(
                {entry.name, entry.length, entry.loop, entry.speed, firstTransition_[i], transitionCount_[i]});
        }
        transitions = transitions_;
        conditions = conditions_;
        firstAnyState = firstAnyState_;
        anyStateCount = anyStateCount_;
    }

private:
    // A linear search, since the lists sorted by name are made only after reading. The position
    // found is the index the finished graph uses.
    std::optional<std::size_t> findParameter(std::string_view name) const {
        for (std::size_t i = 0; i < parameters_.size(); ++i)
            if (parameters_[i].name == name) return i;
        return std::nullopt;
    }
    std::optional<std::size_t> findState(std::string_view name) const {
        for (std::size_t i = 0; i < states_.size(); ++i)
            if (states_[i].name == name) return i;
        return std::nullopt;
    }

    // Carries on after a problem, so faults in name, type and default are reported in one run. An
    // entry without a usable name is dropped; one with only a bad type is kept, so that conditions
    // on it are not reported as naming an unknown parameter.
    void readParameter(const json& value, const std::string& at) {
        if (!value.is_object()) {
            errors_.add(
                at, std::string("a parameter must be an object like {\"name\": \"Speed\", \"type\": \"float\"}, not ") +
                        value.type_name());
            return;
        }
        checkFields(value, {"name", "type", "default"}, at, errors_);
        auto name = readName(value, "name", at, errors_);
        // These are the characters readCondition splits a condition at, so a parameter named "a>b"
        // could never be referred to. It also trims the names it finds, which is why a name with
        // outer spaces is refused below.
        if (name && name->find_first_of("<>=!") != std::string::npos) {
            errors_.add(child(at, "name"), inQuotes(*name) + " must not contain '<', '>', '=' or '!'");
            name.reset();
        } else if (name && trim(*name) != *name) {
            errors_.add(child(at, "name"), inQuotes(*name) + " must not start or end with a space");
            name.reset();
        }
        if (name) {
            // The first entry keeps the name; the later one is reported and dropped.
            if (auto previous = findParameter(*name)) {
                errors_.add(child(at, "name"),
                            "duplicate parameter " + inQuotes(*name) + " (first at " + parameters_[*previous].at + ")");
                name.reset();
            }
        }

        ParameterEntry entry;
        entry.at = at;
        // The last test in this chain also assigns `entry.type`, which stays empty when any branch
        // reports a problem.
        if (const json* type = field(value, "type"); !type) {
            errors_.add(at, "missing \"type\"");
        } else if (!type->is_string()) {
            errors_.add(child(at, "type"), std::string("must be a string, not ") + type->type_name());
        } else if (!(entry.type = parseType(type->get<std::string>()))) {
            errors_.add(child(at, "type"), "unknown type " + inQuotes(type->get<std::string>()) +
                                               " (expected float, int, bool or trigger)");
        }
        // Which values are acceptable depends on the type, so a default is not judged when the
        // type is unknown.
        if (const json* initial = field(value, "default"); initial && entry.type)
            readDefault(*initial, *entry.type, child(at, "default"), entry.initial);

        if (!name) return;
        entry.name = std::move(*name);
        parameters_.push_back(std::move(entry));
    }

    // Writes only the member of `out` that belongs to the type, and nothing at all when the value
    // is refused.
    void readDefault(const json& value, Type type, const std::string& at, AnimationGraph::Value& out) {
        switch (type) {
            case Type::Float:
                if (value.is_number() && std::isfinite(value.get<double>()) &&
                    std::fabs(value.get<double>()) <= kFloatMax)
                    out.f = static_cast<float>(value.get<double>());
                else
                    errors_.add(at,
                                std::string("a float parameter's default must be a number, not ") + value.type_name());
                return;
            case Type::Int:
                // The separate unsigned test is needed because a value above the signed 64-bit
                // range wraps when read as signed: 18446744073709551615 would become -1 and pass
                // both limits. A number written as 2.0 is not an integer to the JSON library and
                // is refused.
                if (value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                    value.get<std::int64_t>() <= std::numeric_limits<int>::max() &&
                    !(value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<int>::max()))
                    out.i = static_cast<int>(value.get<std::int64_t>());
                else
                    errors_.add(at, "an int parameter's default must be a whole number within int range, not " +
                                        textForMessage(value.dump()));
                return;
            case Type::Bool:
                if (value.is_boolean()) out.b = value.get<bool>();
                else
                    errors_.add(
                        at, std::string("a bool parameter's default must be true or false, not ") + value.type_name());
                return;
            // Even an explicit false is refused here.
            case Type::Trigger: errors_.add(at, "a trigger has no default: it starts unset"); return;
        }
    }

    void readState(const json& value, const std::string& at) {
        // Added before any return, so there is exactly one slot per file entry, good or bad.
        // readTransitions relies on this to match entries with states; the slot is filled in only
        // when the state is stored.
        stateOfEntry_.push_back(std::nullopt);
        if (!value.is_object()) {
            errors_.add(at, std::string("a state must be an object like {\"name\": \"Idle\", \"length\": 1.0}, not ") +
                                value.type_name());
            return;
        }
        checkFields(value, {"name", "length", "loop", "speed", "transitions"}, at, errors_);
        auto name = readName(value, "name", at, errors_);
        if (name) {
            if (auto previous = findState(*name)) {
                errors_.add(child(at, "name"),
                            "duplicate state " + inQuotes(*name) + " (first at " + states_[*previous].at + ")");
                name.reset();
            }
        }
        StateEntry entry;
        entry.at = at;
        // readNumber accepts an absent field quietly, so a length, which is required, has to be
        // reported as missing here.
        if (!field(value, "length")) errors_.add(at, "missing \"length\" (seconds)");
        // The lower limit is 1e-6, so a length of zero never gets into a graph. For speed below, 0
        // is accepted.
        const auto length = readNumber(value, "length", at, errors_, 1.0f, 1e-6, kFloatMax, "> 0 seconds");
        const auto loop = readBool(value, "loop", at, errors_, false);
        const auto speed = readNumber(value, "speed", at, errors_, 1.0f, 0.0, kFloatMax, ">= 0");
        entry.length = length.value_or(1.0f);
        entry.loop = loop.value_or(false);
        entry.speed = speed.value_or(1.0f);
        if (!name) return;
        entry.name = std::move(*name);
        // The size before the push is the index the new state is about to get.
        stateOfEntry_.back() = states_.size();
        states_.push_back(std::move(entry));
        // Placeholders that keep both lists as long as `states_`; readTransitions sets the real
        // values.
        firstTransition_.push_back(0);
        transitionCount_.push_back(0);
    }

    // `source` is empty for the any-state list and also for a state entry that was refused, so
    // `fromAnyState` is what tells the two apart.
    void readTransitionList(const json& list, const std::string& at, bool fromAnyState,
                            std::optional<std::size_t> source) {
        if (!list.is_array()) {
            errors_.add(at, std::string("must be an array of transitions, not ") + list.type_name());
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) readTransition(list[i], child(at, i), fromAnyState, source);
    }

    // Reads one transition and stores it only if every part was good. Each refusal comes with a
    // reported error, so a graph that gets built has no transition left out.
    void readTransition(const json& value, const std::string& at, bool fromAnyState,
                        std::optional<std::size_t> source) {
        if (!value.is_object()) {
            errors_.add(
                at, std::string(
                        "a transition must be an object like {\"to\": \"Walk\", \"when\": [\"Speed > 0.1\"]}, not ") +
                        value.type_name());
            return;
        }
        // The two kinds differ in one field each: "exitTime" belongs to a state's own transitions,
        // "canTransitionToSelf" to any-state ones. Either in the wrong place is reported as
        // unknown.
        if (fromAnyState) checkFields(value, {"to", "when", "offset", "duration", "canTransitionToSelf"}, at, errors_);
        else checkFields(value, {"to", "when", "exitTime", "offset", "duration"}, at, errors_);

        AnimationGraph::Transition transition;
        bool ok = true;
        if (auto target = readName(value, "to", at, errors_)) {
            // The target is stored as an index into the states, which is why all of them must have
            // been read by now, including those listed after the source.
            if (auto index = findState(*target)) transition.target = static_cast<std::uint32_t>(*index);
            else {
                errors_.add(child(at, "to"), "unknown state " + inQuotes(*target));
                ok = false;
            }
        } else {
            ok = false;
        }

        // Conditions go straight into the shared array, so the start is noted before reading and
        // the count is taken afterwards. With 4 conditions already there and 2 in "when", the run
        // is 4 with count 2. A refused transition can leave conditions behind, but then no graph
        // is built from them.
        transition.firstCondition = static_cast<std::uint32_t>(conditions_.size());
        if (const json* when = field(value, "when")) {
            const std::string whenAt = child(at, "when");
            if (when->is_string()) {
                // The call stands before `&& ok` on purpose: the other way round, an earlier
                // problem would skip it and hide further mistakes from the report.
                ok = readCondition(when->get<std::string>(), whenAt) && ok;
            } else if (when->is_array()) {
                for (std::size_t i = 0; i < when->size(); ++i) {
                    const json& condition = (*when)[i];
                    if (condition.is_string()) ok = readCondition(condition.get<std::string>(), child(whenAt, i)) && ok;
                    else {
                        errors_.add(child(whenAt, i),
                                    std::string("a condition must be a string like \"Speed > 0.1\", not ") +
                                        condition.type_name());
                        ok = false;
                    }
                }
            } else {
                errors_.add(whenAt,
                            std::string("must be a condition string or an array of them, not ") + when->type_name());
                ok = false;
            }
        }
        transition.conditionCount = static_cast<std::uint32_t>(conditions_.size()) - transition.firstCondition;

        // On an any-state transition the field has already been reported as unknown, so its value
        // is not looked at.
        if (!fromAnyState && field(value, "exitTime")) {
            if (auto exitTime = readNumber(value, "exitTime", at, errors_, 0.0f, 0.0, kFloatMax, ">= 0")) {
                transition.hasExitTime = true;
                transition.exitTime = *exitTime;
                // The time is counted in plays of the state. One that does not loop stops at 1, so
                // an exit time of 1.5 could never come, while a looping state gets there halfway
                // through its second round. Without a known source state the test is skipped.
                if (source && !states_[*source].loop && *exitTime > 1.0f) {
                    std::ostringstream out;
                    out << "exit time " << *exitTime << " is never reached: " << inQuotes(states_[*source].name)
                        << " does not loop and stops at 1";
                    errors_.add(child(at, "exitTime"), out.str());
                    ok = false;
                }
            } else {
                ok = false;
            }
        }
        if (auto offset = readNumber(value, "offset", at, errors_, 0.0f, 0.0, 1.0, "within 0..1"))
            transition.offset = *offset;
        else ok = false;
        if (auto duration = readNumber(value, "duration", at, errors_, 0.0f, 0.0, kFloatMax, ">= 0 seconds"))
            transition.duration = *duration;
        else ok = false;
        // Absent means false: an any-state transition does not lead back into the state already
        // playing unless the file asks for it.
        if (fromAnyState) {
            if (auto self = readBool(value, "canTransitionToSelf", at, errors_, false))
                transition.canTransitionToSelf = *self;
            else ok = false;
        }
        // Asks whether the field is present, not whether it was read well, so a malformed exit
        // time is not also reported as missing. An empty condition list is accepted beside an exit
        // time, since the exit time then holds the transition back.
        const bool hasExitTimeField = !fromAnyState && field(value, "exitTime");
        if (!field(value, "when") && !hasExitTimeField) {
            errors_.add(at, fromAnyState ? "an any-state transition needs a condition in \"when\""
                                         : "a transition needs a condition in \"when\" or an \"exitTime\"");
            ok = false;
        } else if (field(value, "when") && field(value, "when")->is_array() && field(value, "when")->empty() &&
                   !hasExitTimeField) {
            errors_.add(child(at, "when"), "an empty condition list would fire at once on every update");
            ok = false;
        }
        if (ok) transitions_.push_back(transition);
    }

    // One condition string; see the header for the forms.
    bool readCondition(const std::string& raw, const std::string& at) {
        // `text`, `name`, `opText` and `operand` are all views into `raw`, so they are valid only
        // during this call.
        const std::string_view text = trim(raw);
        if (text.empty()) {
            errors_.add(at, "empty condition");
            return false;
        }
        const bool negated = text.front() == '!';
        // The search skips a leading '!' so that it is not taken for a comparison. "Speed > 0.1"
        // finds the '>' at 6, "!Dead" finds nothing, and "!Count == 3" finds the '=' and is
        // refused.
        const auto op = text.find_first_of("<>=!", negated ? 1 : 0);
        std::string_view name;
        std::string_view opText;
        std::string_view operand;
        if (negated) {
            if (op != std::string_view::npos) {
                errors_.add(at,
                            "unreadable condition " + inQuotes(text) + ": '!' negates a bool and takes no comparison");
                return false;
            }
            name = trim(text.substr(1));
        } else if (op == std::string_view::npos) {
            name = text;
        } else {
            // A NUL stands for the end of the text, so an operator in last place does not cause a
            // read past it.
            const char next = op + 1 < text.size() ? text[op + 1] : '\0';
            // Without this test, "Speed >= 1" would be split into '>' and "= 1" and be reported as
            // a bad number.
            if ((text[op] == '<' || text[op] == '>') && next == '=') {
                errors_.add(at, "unsupported comparison " + inQuotes(text.substr(op, 2)) + " in " + inQuotes(text) +
                                    ": use '>', '<', '==' or '!='");
                return false;
            }
            // '=' and '!' count only as the first half of "==" and "!=", so "Count = 3" is
            // refused.
            if ((text[op] == '=' || text[op] == '!') && next != '=') {
                errors_.add(at, "unreadable condition " + inQuotes(text) + ": compare with '>', '<', '==' or '!='");
                return false;
            }
            // For "Count != 3" the operator is found at 6 and is two characters long, so the name
            // is "Count" and the operand, taken from 8 on and trimmed, is "3".
            opText = text.substr(op, (text[op] == '<' || text[op] == '>') ? 1 : 2);
            name = trim(text.substr(0, op));
            operand = trim(text.substr(op + opText.size()));
            if (operand.empty()) {
                errors_.add(at, "condition " + inQuotes(text) + " has nothing to compare with");
                return false;
            }
        }
        if (name.empty()) {
            errors_.add(at, "condition " + inQuotes(text) + " names no parameter");
            return false;
        }
        const auto index = findParameter(name);
        if (!index) {
            errors_.add(at, "unknown parameter " + inQuotes(name));
            return false;
        }
        const auto& parameter = parameters_[*index];
        if (!parameter.type) return false;  // its bad type is reported already

        AnimationGraph::Condition condition;
        // The position is the same in the finished graph, because `fill` copies the parameters in
        // this order.
        condition.parameter = static_cast<std::uint32_t>(*index);
        const std::string typeName = inQuotes(name) + " is " + (*parameter.type == Type::Int ? "an " : "a ") +
                                     animationParameterTypeName(*parameter.type);
        switch (*parameter.type) {
            case Type::Bool:
                // `opText` is empty for a bare name and for a negated one, so both forms pass
                // here, and only a comparison is refused.
                if (!opText.empty()) {
                    errors_.add(at,
                                typeName + "; write " + inQuotes(name) + " or " + inQuotes("!" + std::string(name)));
                    return false;
                }
                condition.kind = negated ? Kind::IsFalse : Kind::IsTrue;
                break;
            case Type::Trigger:
                if (!opText.empty() || negated) {
                    errors_.add(at, typeName + "; write just " + inQuotes(name));
                    return false;
                }
                condition.kind = Kind::TriggerSet;
                break;
            case Type::Float: {
                // Equality is not offered for floats. A bare or negated name leaves `opText` empty
                // and is refused here as well.
                if (opText != ">" && opText != "<") {
                    errors_.add(at, typeName + "; compare it with '>' or '<'");
                    return false;
                }
                double number = 0.0;
                const auto [end, error] = std::from_chars(operand.data(), operand.data() + operand.size(), number);
                // The whole operand must be used up, so "0.1s" is refused. from_chars also accepts
                // "inf" and "nan", which is why the value must be tested for being finite.
                if (error != std::errc() || end != operand.data() + operand.size() || !std::isfinite(number) ||
                    std::fabs(number) > kFloatMax) {
                    errors_.add(at, inQuotes(operand) + " is not a number");
                    return false;
                }
                condition.kind = opText == ">" ? Kind::FloatGreater : Kind::FloatLess;
                condition.floatValue = static_cast<float>(number);
                break;
            }
            case Type::Int: {
                if (opText.empty()) {
                    errors_.add(at, typeName + "; compare it with '==', '!=', '>' or '<'");
                    return false;
                }
                int number = 0;
                const auto [end, error] = std::from_chars(operand.data(), operand.data() + operand.size(), number);
                // "3.5" is refused because parsing stops at the dot, and a value beyond int range
                // sets the error.
                if (error != std::errc() || end != operand.data() + operand.size()) {
                    errors_.add(at, inQuotes(operand) + " is not a whole number within int range");
                    return false;
                }
                // Only four operators get past the checks above, so what remains at the end is
                // '<'.
                condition.kind = opText == "=="   ? Kind::IntEquals
                                 : opText == "!=" ? Kind::IntNotEquals
                                 : opText == ">"  ? Kind::IntGreater
                                                  : Kind::IntLess;
                condition.intValue = number;
                break;
            }
        }
        // Reached only by a condition that is good in full, so a refused one never takes a place
        // in the array.
        conditions_.push_back(condition);
        return true;
    }

    ContentErrors& errors_;
    std::vector<ParameterEntry> parameters_;
    std::vector<StateEntry> states_;
    std::vector<std::optional<std::size_t>> stateOfEntry_;  // file entry -> state, when it has a good name
    // Both lists run parallel to `states_` and describe runs in `transitions_`.
    std::vector<std::uint32_t> firstTransition_;
    std::vector<std::uint32_t> transitionCount_;
    std::vector<AnimationGraph::Transition> transitions_;
    std::vector<AnimationGraph::Condition> conditions_;
    std::uint32_t firstAnyState_ = 0;
    std::uint32_t anyStateCount_ = 0;
};

// Sorts positions and leaves the items where they are, because transitions and conditions refer to
// them by index. For Walk, Idle, Run the result is 1, 2, 0.
template <typename Item> std::vector<std::uint32_t> sortedByName(const std::vector<Item>& items) {
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return items[a].name < items[b].name; });
    return order;
}

// `order` must come from sortedByName over the same items. The search stops at the first name not
// less than the key, so equality has to be tested: among Idle, Run and Walk, "Jump" lands on Run
// and gives nothing. Names are unique, so there is at most one match.
template <typename Item> std::optional<std::size_t> findByName(const std::vector<std::uint32_t>& order,
                                                               const std::vector<Item>& items, std::string_view name) {
    const auto it = std::lower_bound(order.begin(), order.end(), name, [&](std::uint32_t index, std::string_view key) {
        return items[index].name < key;
    });
    if (it == order.end() || items[*it].name != name) return std::nullopt;
    return *it;
}

}  // namespace

AnimationGraph::Result AnimationGraph::load(const nlohmann::json& document, std::string_view fileName) {
    Result result{nullptr, ContentErrors(std::string(fileName))};
    // A reference into the result, so what the reader reports is already in place at every return.
    ContentErrors& errors = result.errors;
    if (!document.is_object()) {
        errors.add("", std::string("an animation graph must be a JSON object, not ") + document.type_name());
        return result;
    }
    checkFields(document, {"parameters", "defaultState", "states", "anyState"}, "", errors);

    GraphReader reader(errors);
    reader.readParameters(document);
    reader.readStates(document);
    const auto defaultState = reader.readDefaultState(document);
    reader.readTransitions(document);
    // All steps have run by now, so the caller gets the problems of the whole document at once. A
    // missing default state is always reported as well; testing it here keeps the dereference
    // below valid.
    if (!errors.empty() || !defaultState) return result;

    std::shared_ptr<AnimationGraph> graph(new AnimationGraph());
    graph->name_ = std::string(fileName);
    reader.fill(graph->parameters_, graph->states_, graph->transitions_, graph->conditions_, graph->firstAnyState_,
                graph->anyStateCount_);
    graph->defaultState_ = *defaultState;
    // Made after `fill`, since the lists hold positions in the final vectors. Reordering those
    // vectors later would break both name lookups and the stored indices.
    graph->parametersByName_ = sortedByName(graph->parameters_);
    graph->statesByName_ = sortedByName(graph->states_);
    result.graph = std::move(graph);
    return result;
}

AnimationGraph::Result AnimationGraph::loadFile(const std::filesystem::path& path, std::string_view fileName) {
    // Read through the content reader, so a graph file has the same size and nesting limits.
    const std::string name(fileName);
    ContentErrors errors(name);
    auto document = content::readJson(path, name, errors);
    // A file that cannot be read returns the content reader's errors; one that can is judged by
    // `load`, which keeps its own list.
    if (!document) return Result{nullptr, std::move(errors)};
    return load(*document, fileName);
}

std::span<const AnimationGraph::Transition> AnimationGraph::transitionsFrom(std::size_t state) const {
    // An index past the end gives an empty span, so a caller sees a state without transitions. The
    // run itself needs no test, because readTransitions recorded it while filling the array.
    if (state >= states_.size()) return {};
    const auto& s = states_[state];
    return std::span<const Transition>(transitions_).subspan(s.firstTransition, s.transitionCount);
}

std::span<const AnimationGraph::Transition> AnimationGraph::anyStateTransitions() const {
    return std::span<const Transition>(transitions_).subspan(firstAnyState_, anyStateCount_);
}

std::span<const AnimationGraph::Condition> AnimationGraph::conditionsOf(const Transition& transition) const {
    // The count is compared with what is left after the start, because adding two 32-bit values
    // could wrap: 4 plus 4294967295 would come out as 3 and seem to fit. A run that does not fit
    // this graph gives an empty span.
    if (transition.firstCondition > conditions_.size() ||
        transition.conditionCount > conditions_.size() - transition.firstCondition)
        return {};
    return std::span<const Condition>(conditions_).subspan(transition.firstCondition, transition.conditionCount);
}

// Gives the position in the parameter list, the same number a condition stores, or nothing for an
// unknown name.
std::optional<std::size_t> AnimationGraph::findParameter(std::string_view name) const {
    return findByName(parametersByName_, parameters_, name);
}

// Gives the position transitionsFrom expects, which is also the form in which a transition stores
// its target.
std::optional<std::size_t> AnimationGraph::findState(std::string_view name) const {
    return findByName(statesByName_, states_, name);
}

}  // namespace cb
