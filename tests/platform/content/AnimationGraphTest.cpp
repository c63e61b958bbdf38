/*
 * Loads animation graphs from JSON text and files and checks both what a good document becomes and
 * how a bad one is refused. Good documents are read back through the graph: names are looked up
 * once to get indices, and those lead to parameters, states, transitions and their conditions. Bad
 * documents are small variations on one valid frame, each listed with the places and messages of
 * the errors it must give. A load hands back a result that tests true when it holds a graph and
 * otherwise carries the errors, so tests check it before they touch the graph.
 */
#include "platform/content/AnimationGraph.h"
#include "tests/support/ContentFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cb {
namespace {

using json = nlohmann::json;
using Type = AnimationParameterType;
using Kind = AnimationGraph::ConditionKind;

// The text must be well-formed JSON: json::parse throws on anything else before the loader is
// reached, so malformed input is tested through loadFile instead. The file argument is only a
// label for the graph's name and the errors; nothing is read from disk.
AnimationGraph::Result loadText(const std::string& text, const char* file = "anim/test.json") {
    return AnimationGraph::load(json::parse(text), file);
}

// One document with a parameter of each type, a transition with every optional field and an
// any-state transition, so that each stored value can be compared with what was written.
TEST(AnimationGraph, InternsNamesAndKeepsDefaultsTypesAndTransitions) {
    const auto result = loadText(R"({
      "parameters": [
        { "name": "Speed", "type": "float", "default": 1.5 },
        { "name": "Kind", "type": "int", "default": -3 },
        { "name": "Open", "type": "bool", "default": true },
        { "name": "Hit", "type": "trigger" }
      ],
      "defaultState": "Walk",
      "states": [
        { "name": "Idle", "length": 2, "loop": true,
          "transitions": [ { "to": "Walk", "when": ["Speed > 0.25", "!Open", "Kind != 2"], "exitTime": 0.5,
                             "offset": 0.25, "duration": 0.2 } ] },
        { "name": "Walk", "length": 0.5, "speed": 2 }
      ],
      "anyState": [ { "to": "Idle", "when": "Hit", "canTransitionToSelf": true } ]
    })");
    ASSERT_TRUE(result) << result.errors.str();
    // Only a reference; result has to outlive it, as it does to the end of this test.
    const AnimationGraph& graph = *result.graph;
    EXPECT_EQ(graph.name(), "anim/test.json");

    ASSERT_EQ(graph.parameters().size(), 4u);
    const auto speed = graph.findParameter("Speed");
    const auto kind = graph.findParameter("Kind");
    const auto open = graph.findParameter("Open");
    const auto hit = graph.findParameter("Hit");
    // Tests that each name was found, not the index itself: an index of 0 is a valid answer.
    ASSERT_TRUE(speed && kind && open && hit);
    EXPECT_EQ(graph.parameters()[*speed].type, Type::Float);
    // Which member of initial to read follows from the parameter's type: f for a float, i for an
    // int, b for a bool or trigger.
    EXPECT_FLOAT_EQ(graph.parameters()[*speed].initial.f, 1.5f);
    EXPECT_EQ(graph.parameters()[*kind].initial.i, -3);
    EXPECT_TRUE(graph.parameters()[*open].initial.b);
    EXPECT_EQ(graph.parameters()[*hit].type, Type::Trigger);
    // A trigger cannot be given a default in the document; it starts out not set.
    EXPECT_FALSE(graph.parameters()[*hit].initial.b);
    EXPECT_FALSE(graph.findParameter("speed"));  // names are case-sensitive
    EXPECT_FALSE(graph.findParameter(""));

    const auto idle = graph.findState("Idle");
    const auto walk = graph.findState("Walk");
    ASSERT_TRUE(idle && walk);
    // Walk is second in the list on purpose of the check: a loader that simply took the first
    // state would fail here.
    EXPECT_EQ(graph.defaultState(), *walk);
    EXPECT_TRUE(graph.states()[*idle].loop);
    EXPECT_FLOAT_EQ(graph.states()[*walk].speed, 2.0f);
    // Walk has no "loop" field, so this is the default. Idle, which sets it, is checked above.
    EXPECT_FALSE(graph.states()[*walk].loop);

    const auto fromIdle = graph.transitionsFrom(*idle);
    ASSERT_EQ(fromIdle.size(), 1u);
    // The target is stored as a state index, the same one findState gives for the name.
    EXPECT_EQ(fromIdle[0].target, *walk);
    // The flag says whether "exitTime" was written at all, which the number alone could not tell.
    EXPECT_TRUE(fromIdle[0].hasExitTime);
    EXPECT_FLOAT_EQ(fromIdle[0].exitTime, 0.5f);
    EXPECT_FLOAT_EQ(fromIdle[0].offset, 0.25f);
    EXPECT_FLOAT_EQ(fromIdle[0].duration, 0.2f);
    // Conditions are reached through the graph and come in the order of the "when" list, which the
    // indices below depend on.
    const auto conditions = graph.conditionsOf(fromIdle[0]);
    ASSERT_EQ(conditions.size(), 3u);
    EXPECT_EQ(conditions[0].kind, Kind::FloatGreater);
    // The condition holds the parameter's index, so the name was resolved while loading.
    EXPECT_EQ(conditions[0].parameter, *speed);
    EXPECT_FLOAT_EQ(conditions[0].floatValue, 0.25f);
    EXPECT_EQ(conditions[1].kind, Kind::IsFalse);
    EXPECT_EQ(conditions[2].kind, Kind::IntNotEquals);
    EXPECT_EQ(conditions[2].intValue, 2);
    EXPECT_TRUE(graph.transitionsFrom(*walk).empty());
    // A state index past the end gives an empty list instead of an error; the graph has only two
    // states.
    EXPECT_TRUE(graph.transitionsFrom(99).empty());

    // Any-state transitions are kept apart from those of the single states. Here "when" is a bare
    // string and not a list, and it still gives exactly one condition.
    const auto any = graph.anyStateTransitions();
    ASSERT_EQ(any.size(), 1u);
    EXPECT_TRUE(any[0].canTransitionToSelf);
    ASSERT_EQ(graph.conditionsOf(any[0]).size(), 1u);
    // A bare name is read by the parameter's type: Hit is a trigger and gives TriggerSet, where a
    // bool such as Open would give IsTrue.
    EXPECT_EQ(graph.conditionsOf(any[0])[0].kind, Kind::TriggerSet);
}

// Runs each way of writing a condition through a full load, since the same text means different
// things for different parameter types: "> 3" on Speed is a float comparison, "> 0" on Kind an int
// one.
TEST(AnimationGraph, ReadsEveryConditionForm) {
    struct Case {
        const char* text;
        Kind kind;
        float floatValue;
        int intValue;
    };
    // The number goes into the member that fits the parameter's type and the other one must stay
    // 0: "Kind == 2" gives intValue 2 and floatValue 0. Spaces are optional, as in "Speed<2", and
    // may stand around the name and the exclamation mark.
    const Case cases[] = {
        {"Open", Kind::IsTrue, 0, 0},
        {"!Open", Kind::IsFalse, 0, 0},
        {" ! Open ", Kind::IsFalse, 0, 0},
        {"Hit", Kind::TriggerSet, 0, 0},
        {"Speed > -0.5", Kind::FloatGreater, -0.5f, 0},
        {"Speed<2", Kind::FloatLess, 2.0f, 0},
        {"Speed > 3", Kind::FloatGreater, 3.0f, 0},
        {"Kind == 2", Kind::IntEquals, 0, 2},
        {"Kind != -1", Kind::IntNotEquals, 0, -1},
        {"Kind > 0", Kind::IntGreater, 0, 0},
        {"Kind < 7", Kind::IntLess, 0, 7},
    };
    for (const auto& c : cases) {
        // Parsed anew for each case, so nothing carries over. As written here the document would
        // be refused, because its transition has neither a condition nor an exit time; the "when"
        // put in below completes it.
        json document = json::parse(R"({
          "parameters": [ { "name": "Speed", "type": "float" }, { "name": "Kind", "type": "int" },
                          { "name": "Open", "type": "bool" }, { "name": "Hit", "type": "trigger" } ],
          "defaultState": "A",
          "states": [ { "name": "A", "length": 1, "transitions": [ { "to": "A" } ] } ]
        })");
        document["states"][0]["transitions"][0]["when"] = c.text;
        const auto result = AnimationGraph::load(document, "anim/forms.json");
        ASSERT_TRUE(result) << c.text << "\n" << result.errors.str();
        // State 0 is A, the only one, and its single transition is the one that was just given the
        // condition.
        const auto conditions = result.graph->conditionsOf(result.graph->transitionsFrom(0)[0]);
        ASSERT_EQ(conditions.size(), 1u) << c.text;
        EXPECT_EQ(conditions[0].kind, c.kind) << c.text;
        EXPECT_FLOAT_EQ(conditions[0].floatValue, c.floatValue) << c.text;
        EXPECT_EQ(conditions[0].intValue, c.intValue) << c.text;
    }
}

// One refused document: a short title for the test trace, the JSON text, and the errors it must
// give. The list has to be complete, because the number of errors is compared too.
struct BadDocument {
    const char* what;
    std::string document;
    // The pointer must match exactly, the message only in part. An empty pointer stands for the
    // document as a whole.
    std::vector<std::pair<std::string, std::string>> expected;  // pointer, part of the message
};

// A small valid frame the bad cases are written into.
const char* const kParameters =
    R"("parameters": [ { "name": "Speed", "type": "float" }, { "name": "Kind", "type": "int" },
                                   { "name": "Open", "type": "bool" }, { "name": "Hit", "type": "trigger" } ])";

// Puts the four parameters in front of the given fields and closes the object. The argument is a
// run of fields without outer braces or a leading comma: "defaultState": "A" becomes an object
// holding "parameters" and then "defaultState".
std::string withParameters(const std::string& rest) { return std::string("{") + kParameters + ", " + rest + "}"; }

// The transition always belongs to state A, so its errors are found under /states/0/transitions/0.
// State B is there as a valid target. A lasts 1 s and does not loop, which the case with exitTime
// 1.5 needs: its time stops at 1 and would not get that far.
std::string oneTransition(const std::string& transition) {
    return withParameters(R"("defaultState": "A", "states": [ { "name": "A", "length": 1, "transitions": [ )" +
                          transition + R"( ] }, { "name": "B", "length": 1 } ])");
}

// The loader must go on after an error and gather them all, without adding errors that merely
// follow from an earlier one. Several cases therefore hold many faults in one document.
TEST(AnimationGraph, RefusesBadDocumentsWithEveryProblemLocated) {
    // A wrong value is reported at its field, a missing one at the object that lacks it:
    // /parameters/2 for a parameter without a name. A condition in a list adds its index, so
    // /when/1 is the second, while a bare string is reported at /when. An entry with one bad field
    // still claims its name: the second "S" is a duplicate although the first has an unknown type.
    // In a JSON pointer a slash within a name is written ~1 and a tilde ~0, so "a/b~c" becomes
    // /a~1b~0c.
    const std::vector<BadDocument> cases = {
        {"not an object", "[1, 2]", {{"", "must be a JSON object, not array"}}},
        {"nothing in it", "{}", {{"", "missing \"states\""}, {"", "missing \"defaultState\""}}},
        {"unknown top-level field",
         R"({"states": [{"name": "A", "length": 1}], "defaultState": "A", "stats": []})",
         {{"/stats", "unknown field \"stats\""}}},
        {"no states",
         R"({"states": [], "defaultState": "A"})",
         {{"/states", "at least one state"}, {"/defaultState", "unknown state \"A\""}}},
        {"states not a list",
         R"({"states": {"A": 1}, "defaultState": 3})",
         {{"/states", "must be an array"}, {"/defaultState", "must be a string"}}},
        {"parameter problems",
         R"({"parameters": [ {"name": "S", "type": "double"}, {"name": "S", "type": "float"}, {"type": "bool"},
                             {"name": "T", "type": "trigger", "default": false}, {"name": "I", "type": "int", "default": 1.5},
                             {"name": "B", "type": "bool", "default": "yes"}, {"name": "F", "type": "float", "default": true},
                             {"name": "a>b", "type": "bool"}, {"name": " pad", "type": "bool"}, "Speed",
                             {"name": "X", "type": "float", "min": 0} ],
             "states": [{"name": "A", "length": 1}], "defaultState": "A"})",
         {{"/parameters/0/type", "unknown type \"double\""},
          {"/parameters/1/name", "duplicate parameter \"S\" (first at /parameters/0)"},
          {"/parameters/2", "missing \"name\""},
          {"/parameters/3/default", "a trigger has no default"},
          {"/parameters/4/default", "whole number"},
          {"/parameters/5/default", "true or false"},
          {"/parameters/6/default", "must be a number"},
          {"/parameters/7/name", "must not contain"},
          {"/parameters/8/name", "must not start or end with a space"},
          {"/parameters/9", "a parameter must be an object"},
          {"/parameters/10/min", "unknown field \"min\""}}},
        {"state problems",
         R"({"states": [ {"name": "A", "length": 0}, {"name": "A", "length": 1}, {"name": "C"},
                         {"name": "D", "length": 1, "speed": -1, "loop": "yes"}, {"name": "", "length": 1}, 7 ],
             "defaultState": "A"})",
         {{"/states/0/length", "out of range: must be > 0 seconds"},
          {"/states/1/name", "duplicate state \"A\" (first at /states/0)"},
          {"/states/2", "missing \"length\""},
          {"/states/3/speed", "must be >= 0"},
          {"/states/3/loop", "must be true or false"},
          {"/states/4/name", "must not be empty"},
          {"/states/5", "a state must be an object"}}},
        {"unknown default state",
         withParameters(R"("defaultState": "Nope", "states": [{"name": "A", "length": 1}])"),
         {{"/defaultState", "unknown state \"Nope\""}}},
        {"unknown target",
         oneTransition(R"({"to": "Nope", "when": "Open"})"),
         {{"/states/0/transitions/0/to", "unknown state \"Nope\""}}},
        {"missing target", oneTransition(R"({"when": "Open"})"), {{"/states/0/transitions/0", "missing \"to\""}}},
        {"unknown parameter",
         oneTransition(R"({"to": "B", "when": ["Open", "Grounded"]})"),
         {{"/states/0/transitions/0/when/1", "unknown parameter \"Grounded\""}}},
        {"float compared for equality",
         oneTransition(R"({"to": "B", "when": "Speed == 1"})"),
         {{"/states/0/transitions/0/when", "\"Speed\" is a float; compare it with '>' or '<'"}}},
        {"bare float",
         oneTransition(R"({"to": "B", "when": "Speed"})"),
         {{"/states/0/transitions/0/when", "is a float"}}},
        {"bare int",
         oneTransition(R"({"to": "B", "when": "Kind"})"),
         {{"/states/0/transitions/0/when", "\"Kind\" is an int; compare it with '==', '!=', '>' or '<'"}}},
        {"bool compared",
         oneTransition(R"({"to": "B", "when": "Open > 0"})"),
         {{"/states/0/transitions/0/when", "write \"Open\" or \"!Open\""}}},
        {"trigger negated",
         oneTransition(R"({"to": "B", "when": "!Hit"})"),
         {{"/states/0/transitions/0/when", "\"Hit\" is a trigger; write just \"Hit\""}}},
        {"int against a fraction",
         oneTransition(R"({"to": "B", "when": "Kind == 1.5"})"),
         {{"/states/0/transitions/0/when", "\"1.5\" is not a whole number"}}},
        {"float against a word",
         oneTransition(R"({"to": "B", "when": "Speed > fast"})"),
         {{"/states/0/transitions/0/when", "\"fast\" is not a number"}}},
        {"greater-or-equal",
         oneTransition(R"({"to": "B", "when": "Kind >= 1"})"),
         {{"/states/0/transitions/0/when", "unsupported comparison \">=\""}}},
        {"single equals",
         oneTransition(R"({"to": "B", "when": "Kind = 1"})"),
         {{"/states/0/transitions/0/when", "unreadable condition"}}},
        {"nothing to compare with",
         oneTransition(R"({"to": "B", "when": "Kind <"})"),
         {{"/states/0/transitions/0/when", "nothing to compare with"}}},
        {"no name",
         oneTransition(R"({"to": "B", "when": "> 2"})"),
         {{"/states/0/transitions/0/when", "names no parameter"}}},
        {"empty condition",
         oneTransition(R"({"to": "B", "when": ["  "]})"),
         {{"/states/0/transitions/0/when/0", "empty condition"}}},
        {"condition not a string",
         oneTransition(R"({"to": "B", "when": [true]})"),
         {{"/states/0/transitions/0/when/0", "a condition must be a string"}}},
        {"when not a list",
         oneTransition(R"({"to": "B", "when": 3})"),
         {{"/states/0/transitions/0/when", "must be a condition string or an array"}}},
        {"never fires on purpose",
         oneTransition(R"({"to": "B"})"),
         {{"/states/0/transitions/0", "needs a condition in \"when\" or an \"exitTime\""}}},
        {"empty list without exit time",
         oneTransition(R"({"to": "B", "when": []})"),
         {{"/states/0/transitions/0/when", "would fire at once"}}},
        {"exit time past the end of a one-shot",
         oneTransition(R"({"to": "B", "exitTime": 1.5})"),
         {{"/states/0/transitions/0/exitTime", "never reached"}}},
        {"bad numbers",
         oneTransition(R"({"to": "B", "exitTime": -1, "offset": 2, "duration": "long"})"),
         {{"/states/0/transitions/0/exitTime", "must be >= 0"},
          {"/states/0/transitions/0/offset", "within 0..1"},
          {"/states/0/transitions/0/duration", "must be a number"}}},
        {"self flag on a state's transition",
         oneTransition(R"({"to": "B", "when": "Open", "canTransitionToSelf": true})"),
         {{"/states/0/transitions/0/canTransitionToSelf", "unknown field"}}},
        {"transitions not a list",
         withParameters(R"("defaultState": "A", "states": [{"name": "A", "length": 1, "transitions": {"to": "A"}}])"),
         {{"/states/0/transitions", "must be an array of transitions"}}},
        {"any-state problems",
         withParameters(R"("defaultState": "A", "states": [{"name": "A", "length": 1}],
                           "anyState": [ {"to": "A", "when": "Hit", "exitTime": 0.5}, {"to": "A"}, {"to": "Z", "when": "Hit"} ])"),
         {{"/anyState/0/exitTime", "unknown field \"exitTime\""},
          {"/anyState/1", "an any-state transition needs a condition"},
          {"/anyState/2/to", "unknown state \"Z\""}}},
        {"transitions of a badly named state are still checked",
         withParameters(R"("defaultState": "A", "states": [{"name": "A", "length": 1},
                           {"name": "A", "length": 1, "transitions": [{"to": "Q", "when": "Open"}]}])"),
         {{"/states/1/name", "duplicate state"}, {"/states/1/transitions/0/to", "unknown state \"Q\""}}},
        {"a bad parameter type does not cascade",
         R"({"parameters": [{"name": "P", "type": "vector"}], "defaultState": "A",
             "states": [{"name": "A", "length": 1, "transitions": [{"to": "A", "when": "P > 1"}]}]})",
         {{"/parameters/0/type", "unknown type"}}},
        {"escaped pointer segments",
         R"({"states": [{"name": "A", "length": 1}], "defaultState": "A", "a/b~c": 1})",
         {{"/a~1b~0c", "unknown field \"a/b~c\""}}},
    };

    for (const auto& c : cases) {
        // Adds the title to any failure in this round, since every case runs through the same
        // lines.
        SCOPED_TRACE(c.what);
        const auto result = loadText(c.document, "anim/bad.json");
        // EXPECT and not ASSERT, so that one failing case does not hide the cases after it.
        EXPECT_FALSE(result);
        // Catches errors nobody listed. This is what holds the case with the "vector" type to its
        // single error: a second one about the condition on P would pass the search below but not
        // this count.
        EXPECT_EQ(result.errors.size(), c.expected.size()) << result.errors.str();
        // Every expected error is looked for among all that were reported, so their order does not
        // matter, and two may share a pointer, as both do for the empty object.
        for (const auto& [pointer, message] : c.expected) {
            bool found = false;
            for (const auto& error : result.errors.all())
                found = found || (error.pointer == pointer && error.message.find(message) != std::string::npos);
            // Prints the full list of reported errors beside the missing one, so a changed wording
            // or pointer can be read straight from the failure.
            EXPECT_TRUE(found) << "expected at \"" << pointer << "\": " << message << "\ngot:\n" << result.errors.str();
        }
        // The label given to the load must be carried by every error, wherever in the document it
        // arose.
        for (const auto& error : result.errors.all()) EXPECT_EQ(error.file, "anim/bad.json");
    }
}

TEST(AnimationGraph, ErrorLinesReadFilePointerAndProblem) {
    // -2 is well-formed JSON but not a usable length, so the load fails with exactly one error,
    // and str() is that single line.
    const auto result = loadText(R"({"states": [{"name": "A", "length": -2}], "defaultState": "A"})", "anim/Gate.json");
    ASSERT_FALSE(result);
    // Compares the whole text, unlike the table above, which looks for parts: label, pointer and
    // message joined by a colon and a space, then a line break. The message begins with the
    // offending value.
    EXPECT_EQ(result.errors.str(), "anim/Gate.json: /states/0/length: -2 is out of range: must be > 0 seconds\n");
}

TEST(AnimationGraph, LoadFileReportsUnreadableAndMalformedFiles) {
    const test::ContentFolder scratch;  // a folder of this run's own, gone with the test
    const auto& folder = scratch.root();
    const auto broken = folder / "broken.json";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before loadFile opens it. The text ends inside an open array, so it cannot be
    // parsed.
    std::ofstream(broken) << R"({"states": [)";

    // The path says what to read, the second argument what to call it. A parse failure must come
    // back as an error in the result and not as an exception, which would end the test here.
    const auto malformed = AnimationGraph::loadFile(broken, "anim/broken.json");
    EXPECT_FALSE(malformed);
    ASSERT_EQ(malformed.errors.size(), 1u);
    // With no parsed document there is no place in it to point at, so the pointer is empty.
    EXPECT_EQ(malformed.errors.all()[0].pointer, "");
    EXPECT_NE(malformed.errors.all()[0].message.find("not valid JSON"), std::string::npos);

    // This file is never created. Its message has to differ from the one for malformed text, so
    // that a wrong path is not taken for bad content.
    const auto missing = AnimationGraph::loadFile(folder / "missing.json", "anim/missing.json");
    EXPECT_FALSE(missing);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors.all()[0].message.find("cannot read"), std::string::npos);

    const auto good = folder / "good.json";
    // The smallest document that loads: one state with a name and a length, and the default state.
    // "parameters" and "anyState" may be left out.
    std::ofstream(good) << R"({"states": [{"name": "Idle", "length": 1}], "defaultState": "Idle"})";
    const auto loaded = AnimationGraph::loadFile(good, "anim/good.json");
    ASSERT_TRUE(loaded) << loaded.errors.str();
    // The graph is named by the label, not by the path in the scratch folder.
    EXPECT_EQ(loaded.graph->name(), "anim/good.json");
}

}  // namespace
}  // namespace cb
