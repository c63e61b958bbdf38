/*
 * Checks the animation state machine through its public calls: tests load small JSON graphs, set
 * parameters, advance time with update, then compare the state, its normalized time and the
 * parameter values. Two helpers carry most of this, graphOf for turning text into a shared graph
 * and run for splitting a span into equal updates. Captured log lines show both that misuse warns
 * with the expected text and that proper use stays silent. The closing suite walks one driving
 * sequence through two graphs read from the content folder.
 */
#include "platform/anim/AnimationStateMachine.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace cb {
namespace {

using json = nlohmann::json;

// The file argument is the name that the machine's warnings quote later. A failed load is recorded
// with its errors but doesn't stop the test, since a function that returns a value can't use the
// ASSERT macros.
std::shared_ptr<const AnimationGraph> graphOf(const std::string& text, const char* file = "anim/test.json") {
    auto result = AnimationGraph::load(json::parse(text), file);
    EXPECT_TRUE(result) << result.errors.str();
    return result.graph;
}

// Advances in equal steps, as frames would.
void run(AnimationStateMachine& machine, float seconds, int frames) {
    // For example, 1.4 seconds in 14 frames gives steps of 0.1. The frame count matters beyond
    // precision, because an update takes at most one transition, and zero frames means no update
    // at all.
    for (int i = 0; i < frames; ++i) machine.update(seconds / static_cast<float>(frames));
}

// One looping state without transitions, so nothing but the parameter calls can change what the
// tests see. With four parameters, index 4 is the first one past the end.
const char* const kParameterGraph = R"({
  "parameters": [
    { "name": "Speed", "type": "float", "default": 0.5 },
    { "name": "Kind", "type": "int", "default": 4 },
    { "name": "Open", "type": "bool", "default": true },
    { "name": "Hit", "type": "trigger" }
  ],
  "defaultState": "Idle",
  "states": [ { "name": "Idle", "length": 1, "loop": true } ]
})";

// Covers access by name and by index on the same machine, mixing the two so that a value written
// one way is read back the other way. Triggers are read with getBool.
TEST(AnimationStateMachine, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
    AnimationStateMachine machine(graphOf(kParameterGraph));
    LogCapture capture;
    EXPECT_FLOAT_EQ(machine.getFloat("Speed"), 0.5f);
    EXPECT_EQ(machine.getInt("Kind"), 4);
    EXPECT_TRUE(machine.getBool("Open"));
    EXPECT_FALSE(machine.getBool("Hit"));

    // The new values differ from the defaults, and the negative ones show that numbers are stored
    // without being held to a range.
    machine.setFloat("Speed", -2.25f);
    machine.setInt("Kind", -7);
    machine.setBool("Open", false);
    machine.setTrigger("Hit");
    EXPECT_FLOAT_EQ(machine.getFloat("Speed"), -2.25f);
    EXPECT_EQ(machine.getInt("Kind"), -7);
    EXPECT_FALSE(machine.getBool("Open"));
    EXPECT_TRUE(machine.getBool("Hit"));
    machine.resetTrigger("Hit");
    EXPECT_FALSE(machine.getBool("Hit"));

    // The same values through indices.
    const auto& graph = *machine.graph();
    // The results are dereferenced unchecked, which holds because the four names are declared in
    // the graph above.
    const auto speed = *graph.findParameter("Speed");
    const auto kind = *graph.findParameter("Kind");
    const auto open = *graph.findParameter("Open");
    const auto hit = *graph.findParameter("Hit");
    machine.setFloat(speed, 3.0f);
    machine.setInt(kind, 9);
    machine.setBool(open, true);
    machine.setTrigger(hit);
    EXPECT_FLOAT_EQ(machine.getFloat("Speed"), 3.0f);
    EXPECT_EQ(machine.getInt(kind), 9);
    EXPECT_TRUE(machine.getBool(open));
    EXPECT_TRUE(machine.getBool("Hit"));
    machine.resetTrigger(hit);
    EXPECT_FALSE(machine.getBool(hit));
    // The capture was opened before the first read, so this covers the calls by name as well as
    // those by index.
    EXPECT_TRUE(capture.lines().empty());
}

// Runs a table of misused calls and expects from each exactly one warning and no change of value.
// Rows that read also check the fallback result, which is 0 or false.
TEST(AnimationStateMachine, UnknownNamesAndWrongTypesWarnOnceAndChangeNothing) {
    // The warning is matched as a part of the logged line, so a row need only hold the piece that
    // matters to it.
    struct Case {
        const char* what;
        std::function<void(AnimationStateMachine&)> call;
        const char* warning;
    };
    // Names are case-sensitive: "open" is unknown although "Open" exists. Triggers and bools can't
    // stand in for each other when written, though getBool accepts both.
    const Case cases[] = {
        {"unknown float", [](auto& m) { m.setFloat("Sped", 1.0f); },
         "animation graph \"anim/test.json\": no parameter \"Sped\""},
        {"unknown bool", [](auto& m) { m.setBool("open", false); }, "no parameter \"open\""},
        {"unknown trigger", [](auto& m) { m.setTrigger("Dead"); }, "no parameter \"Dead\""},
        {"unknown read", [](auto& m) { EXPECT_EQ(m.getInt("Nope"), 0); }, "no parameter \"Nope\""},
        {"float set as int", [](auto& m) { m.setInt("Speed", 3); }, "parameter \"Speed\" is a float, not an int"},
        {"int set as float", [](auto& m) { m.setFloat("Kind", 3.0f); }, "parameter \"Kind\" is an int, not a float"},
        {"bool fired as trigger", [](auto& m) { m.setTrigger("Open"); }, "parameter \"Open\" is a bool, not a trigger"},
        {"trigger set as bool", [](auto& m) { m.setBool("Hit", true); }, "parameter \"Hit\" is a trigger, not a bool"},
        {"trigger reset on a bool", [](auto& m) { m.resetTrigger("Open"); }, "is a bool, not a trigger"},
        {"float read as bool", [](auto& m) { EXPECT_FALSE(m.getBool("Speed")); },
         "is a float, not a bool or a trigger"},
        {"int read as float", [](auto& m) { EXPECT_EQ(m.getFloat("Kind"), 0.0f); }, "is an int, not a float"},
        {"index past the end", [](auto& m) { m.setFloat(std::size_t{4}, 1.0f); }, "no parameter #4 (it has 4)"},
        {"index of the wrong type", [](auto& m) { m.setBool(*m.graph()->findParameter("Speed"), true); },
         "\"Speed\" is a float, not a bool"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each row keeps one row's values and warnings from reaching the next.
        AnimationStateMachine machine(graphOf(kParameterGraph));
        LogCapture capture;
        c.call(machine);
        // Has to be an ASSERT, because the next checks index the first line. A failure here also
        // ends the test, skipping the rows that remain.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
        EXPECT_NE(capture.lines()[0].text.find(c.warning), std::string::npos) << capture.lines()[0].text;
        // Emptied so that the last check of the row sees just the four reads that follow, which
        // are valid and must log nothing.
        capture.clear();
        EXPECT_FLOAT_EQ(machine.getFloat("Speed"), 0.5f);
        EXPECT_EQ(machine.getInt("Kind"), 4);
        EXPECT_TRUE(machine.getBool("Open"));
        EXPECT_FALSE(machine.getBool("Hit"));
        EXPECT_TRUE(capture.lines().empty());
    }
}

// A machine without a graph differs from one given a wrong name: here nothing is logged, play
// returns false and reads give 0 or false, whether by name or by index.
TEST(AnimationStateMachine, WithoutAGraphEveryCallIsAQuietNoOp) {
    AnimationStateMachine machine;
    LogCapture capture;
    EXPECT_FALSE(machine.hasGraph());
    machine.setFloat("Speed", 1.0f);
    machine.setInt("Kind", 1);
    machine.setBool("Open", true);
    machine.setTrigger("Hit");
    machine.resetTrigger(std::size_t{0});
    machine.update(0.5f);
    EXPECT_FALSE(machine.play("Idle"));
    EXPECT_FALSE(machine.play(std::size_t{0}, 0.5f));
    machine.restart();
    EXPECT_EQ(machine.getFloat("Speed"), 0.0f);
    EXPECT_EQ(machine.getInt(std::size_t{1}), 0);
    EXPECT_FALSE(machine.getBool("Open"));
    EXPECT_FALSE(machine.currentState());
    EXPECT_EQ(machine.currentStateName(), "");
    EXPECT_FALSE(machine.isInState(""));
    EXPECT_EQ(machine.normalizedTime(), 0.0f);
    EXPECT_TRUE(capture.lines().empty());
}

// One transition A -> B on `condition`; A loops so that only the condition decides.
std::string twoStates(const std::string& condition) {
    // The condition is pasted into the JSON as it stands, so it must not contain quotes or
    // backslashes. B has no way back, so a transition that fires stays visible.
    return R"({
      "parameters": [ { "name": "F", "type": "float" }, { "name": "I", "type": "int" },
                      { "name": "B", "type": "bool" }, { "name": "T", "type": "trigger" } ],
      "defaultState": "A",
      "states": [ { "name": "A", "length": 1, "loop": true, "transitions": [ { "to": "B", "when": ")" +
           condition + R"(" } ] },
                  { "name": "B", "length": 1, "loop": true } ]
    })";
}

TEST(AnimationStateMachine, EachConditionKindDecidesItsTransition) {
    struct Case {
        const char* condition;
        std::function<void(AnimationStateMachine&)> set;
        bool fires;
    };
    // Rows come mostly in pairs on either side of the limit: F at 0.5 fails "F > 0.5" and 0.51
    // passes. Rows that set nothing rely on undeclared defaults being 0 or false, which is why
    // "!B" fires untouched and "I != 0" doesn't.
    const Case cases[] = {
        {"B", [](auto&) {}, false},
        {"B", [](auto& m) { m.setBool("B", true); }, true},
        {"!B", [](auto&) {}, true},
        {"!B", [](auto& m) { m.setBool("B", true); }, false},
        {"T", [](auto&) {}, false},
        {"T", [](auto& m) { m.setTrigger("T"); }, true},
        {"F > 0.5", [](auto& m) { m.setFloat("F", 0.5f); }, false},  // strictly greater
        {"F > 0.5", [](auto& m) { m.setFloat("F", 0.51f); }, true},
        {"F < -1", [](auto& m) { m.setFloat("F", -1.0f); }, false},
        {"F < -1", [](auto& m) { m.setFloat("F", -1.5f); }, true},
        {"I == 2", [](auto& m) { m.setInt("I", 3); }, false},
        {"I == 2", [](auto& m) { m.setInt("I", 2); }, true},
        {"I != 0", [](auto&) {}, false},
        {"I != 0", [](auto& m) { m.setInt("I", -1); }, true},
        {"I > 2", [](auto& m) { m.setInt("I", 2); }, false},
        {"I > 2", [](auto& m) { m.setInt("I", 3); }, true},
        {"I < 0", [](auto&) {}, false},
        {"I < 0", [](auto& m) { m.setInt("I", -3); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        AnimationStateMachine machine(graphOf(twoStates(c.condition)));
        c.set(machine);
        // One step of 0.1 in a state of length 1 is enough, which also shows that a transition
        // without an exit time doesn't wait for the state to finish.
        machine.update(0.1f);
        EXPECT_EQ(machine.currentStateName(), c.fires ? "B" : "A");
    }
}

// A list under "when" means that its conditions are joined by "and". At the first update Jump is
// set and Speed is 3, above 2, but Grounded is still false, so the machine stays in Run.
TEST(AnimationStateMachine, EveryConditionOfATransitionMustHold) {
    AnimationStateMachine machine(graphOf(R"({
      "parameters": [ { "name": "Speed", "type": "float" }, { "name": "Grounded", "type": "bool" },
                      { "name": "Jump", "type": "trigger" } ],
      "defaultState": "Run",
      "states": [ { "name": "Run", "length": 1, "loop": true,
                    "transitions": [ { "to": "Leap", "when": ["Jump", "Grounded", "Speed > 2"] } ] },
                  { "name": "Leap", "length": 1 } ]
    })"));
    machine.setTrigger("Jump");
    machine.setFloat("Speed", 3.0f);
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Run"));
    EXPECT_TRUE(machine.getBool("Jump")) << "a trigger is consumed only by the transition it fires";
    // Jump isn't set again: it is still pending from before, so Grounded was the one condition
    // lacking.
    machine.setBool("Grounded", true);
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Leap"));
    EXPECT_FALSE(machine.getBool("Jump"));
}

// Exit times count in plays of the state, not in seconds: 0.72 of a state of length 2 is reached
// after 1.44 seconds. The first transition has no condition, so time alone decides it.
TEST(AnimationStateMachine, ExitTimeHoldsATransitionUntilTheStateHasPlayedThatFar) {
    AnimationStateMachine machine(graphOf(R"({
      "parameters": [ { "name": "Go", "type": "bool" } ],
      "defaultState": "Swing",
      "states": [
        { "name": "Swing", "length": 2, "transitions": [ { "to": "Recover", "exitTime": 0.72 } ] },
        { "name": "Recover", "length": 1, "loop": true,
          "transitions": [ { "to": "Swing", "when": "Go", "exitTime": 1.5 } ] }
      ]
    })"));
    run(machine, 1.4f, 14);  // 0.7 of the swing
    EXPECT_TRUE(machine.isInState("Swing"));
    EXPECT_NEAR(machine.normalizedTime(), 0.7f, 1e-5f);
    machine.update(0.1f);  // 0.75
    EXPECT_TRUE(machine.isInState("Recover"));
    // The step passed the exit time by 0.06 seconds, and that surplus isn't carried into the new
    // state.
    EXPECT_EQ(machine.normalizedTime(), 0.0f);

    // The condition holds early, but the loop must first play one and a half times.
    machine.setBool("Go", true);
    run(machine, 1.4f, 14);
    EXPECT_TRUE(machine.isInState("Recover"));
    // Recover has length 1, so 1.4 seconds left it at 1.4 plays. The target is 1.5, and taking two
    // steps to 1.6 leaves room for rounding; if the first already fires, Swing is still far from
    // its own exit time after the second.
    run(machine, 0.2f, 2);
    EXPECT_TRUE(machine.isInState("Swing"));
}

TEST(AnimationStateMachine, ExitTimeReachedIsNotEnoughWhileAConditionFails) {
    AnimationStateMachine machine(graphOf(R"({
      "parameters": [ { "name": "Done", "type": "bool" } ],
      "defaultState": "Shut",
      "states": [
        { "name": "Shut", "length": 1, "transitions": [ { "to": "Rest", "when": "Done", "exitTime": 1 } ] },
        { "name": "Rest", "length": 1 }
      ]
    })"));
    // Three seconds in a state of length 1 that doesn't loop: its time is held at 1, so the exit
    // time stays reached and the transition waits on Done alone.
    run(machine, 3.0f, 30);
    EXPECT_TRUE(machine.isInState("Shut"));
    EXPECT_EQ(machine.normalizedTime(), 1.0f);
    machine.setBool("Done", true);
    machine.update(0.0f);  // a zero step still tries the transitions
    EXPECT_TRUE(machine.isInState("Rest"));
}

// The any-state list is tried in order, Dying before Flinch before Firststate. Only Flinch may
// re-enter itself, and its offset is in normalized time, so it starts halfway through.
const char* const kFighterGraph = R"({
  "parameters": [ { "name": "hitnumber", "type": "int" }, { "name": "Bodyhit", "type": "trigger" },
                  { "name": "Dead", "type": "trigger" }, { "name": "Stunned", "type": "bool" } ],
  "defaultState": "Firststate",
  "states": [
    { "name": "Firststate", "length": 1, "loop": true,
      "transitions": [ { "to": "Punch", "when": "hitnumber == 1" } ] },
    { "name": "Punch", "length": 0.5, "transitions": [ { "to": "Firststate", "exitTime": 1 } ] },
    { "name": "Flinch", "length": 0.5, "transitions": [ { "to": "Firststate", "exitTime": 1 } ] },
    { "name": "Dying", "length": 2 }
  ],
  "anyState": [
    { "to": "Dying", "when": "Dead" },
    { "to": "Flinch", "when": "Bodyhit", "canTransitionToSelf": true, "offset": 0.5 },
    { "to": "Firststate", "when": "Stunned" }
  ]
})";

// Two updates show the order. The first takes Firststate's own transition to Punch and leaves Dead
// pending; in the second, Punch has played 0.1 of 0.5 seconds, short of its exit time, so the
// any-state transition gets its turn.
TEST(AnimationStateMachine, AnyStateTransitionsComeAfterTheStatesOwnAndFromEveryState) {
    AnimationStateMachine machine(graphOf(kFighterGraph));
    // Both the state's own transition and an any-state one hold: the state's own wins.
    machine.setInt("hitnumber", 1);
    machine.setTrigger("Dead");
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Punch"));
    EXPECT_TRUE(machine.getBool("Dead"));
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Dying"));
    EXPECT_FALSE(machine.getBool("Dead"));
}

// Follows one machine through both settings of canTransitionToSelf: left out for Firststate, given
// for Flinch.
TEST(AnimationStateMachine, AnyStateTransitionIntoTheCurrentStateNeedsPermission) {
    AnimationStateMachine machine(graphOf(kFighterGraph));
    // "Stunned" leads to Firststate from any other state, but does not restart Firststate itself.
    machine.update(0.3f);
    machine.setBool("Stunned", true);
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Firststate"));
    // Time ran on from 0.3 to 0.4. A restart of Firststate would have put it back to 0.
    EXPECT_NEAR(machine.normalizedTime(), 0.4f, 1e-6f);
    // Stunned is still true, yet Punch is entered, because the state's own transitions are tried
    // first.
    machine.setInt("hitnumber", 1);
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Punch"));
    // Cleared so that, once back in Firststate, its own transition to Punch doesn't win over the
    // Bodyhit transition tested below.
    machine.setInt("hitnumber", 0);
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Firststate"));
    EXPECT_EQ(machine.normalizedTime(), 0.0f);

    // Bodyhit may restart Flinch from within Flinch, at its offset.
    machine.setBool("Stunned", false);
    // Stunned had to be cleared first, or the update after this one would pull the machine out of
    // Flinch again.
    machine.setTrigger("Bodyhit");
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Flinch"));
    EXPECT_FLOAT_EQ(machine.normalizedTime(), 0.5f);
    machine.update(0.1f);
    // Flinch has length 0.5, so a step of 0.1 adds 0.2 to the offset of 0.5.
    EXPECT_NEAR(machine.normalizedTime(), 0.7f, 1e-6f);
    machine.setTrigger("Bodyhit");
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Flinch"));
    // Had Flinch simply played on, this would be 0.9; being back at 0.5 proves the restart.
    EXPECT_FLOAT_EQ(machine.normalizedTime(), 0.5f);
    EXPECT_FALSE(machine.getBool("Bodyhit"));
}

// A trigger stays set across states until a transition that names it fires or resetTrigger
// withdraws it, so one set early can act much later.
TEST(AnimationStateMachine, TriggersWaitUntilATransitionUsesThem) {
    AnimationStateMachine machine(graphOf(R"({
      "parameters": [ { "name": "Open", "type": "trigger" }, { "name": "Close", "type": "trigger" } ],
      "defaultState": "Shut",
      "states": [
        { "name": "Shut", "length": 1, "loop": true, "transitions": [ { "to": "Opening", "when": "Open" } ] },
        { "name": "Opening", "length": 1, "transitions": [ { "to": "Wide", "exitTime": 1 } ] },
        { "name": "Wide", "length": 1, "loop": true, "transitions": [ { "to": "Shut", "when": "Close" } ] }
      ]
    })"));
    machine.setTrigger("Close");  // nothing uses it from here
    machine.setTrigger("Open");
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Opening"));
    EXPECT_FALSE(machine.getBool("Open"));
    EXPECT_TRUE(machine.getBool("Close"));
    // The tenth step completes Opening and enters Wide. Close isn't used in that same update,
    // because an update takes one transition at most.
    run(machine, 1.0f, 10);
    EXPECT_TRUE(machine.isInState("Wide"));
    machine.update(0.1f);  // the old trigger is still set and fires now
    EXPECT_TRUE(machine.isInState("Shut"));
    EXPECT_FALSE(machine.getBool("Close"));

    // Set and withdrawn with no update between, so the transition to Opening never sees it.
    machine.setTrigger("Open");
    machine.resetTrigger("Open");
    machine.update(0.1f);
    EXPECT_TRUE(machine.isInState("Shut"));
}

// On is true from the start, so both transitions hold at once. Without the limit, the first update
// would run straight through B to C.
TEST(AnimationStateMachine, TakesAtMostOneTransitionPerUpdate) {
    AnimationStateMachine machine(graphOf(R"({
      "parameters": [ { "name": "On", "type": "bool", "default": true } ],
      "defaultState": "A",
      "states": [
        { "name": "A", "length": 1, "transitions": [ { "to": "B", "when": "On" } ] },
        { "name": "B", "length": 1, "transitions": [ { "to": "C", "when": "On" } ] },
        { "name": "C", "length": 1 }
      ]
    })"));
    EXPECT_TRUE(machine.isInState("A"));
    machine.update(0.25f);
    EXPECT_TRUE(machine.isInState("B"));
    EXPECT_EQ(machine.normalizedTime(), 0.0f) << "the new state's time starts at the next update";
    machine.update(0.25f);
    EXPECT_TRUE(machine.isInState("C"));
    // C was entered by the update before at time 0, so this is the first step that counts for it:
    // 0.25 of a length of 1.
    machine.update(0.25f);
    EXPECT_FLOAT_EQ(machine.normalizedTime(), 0.25f);
}

TEST(AnimationStateMachine, NormalizedTimeCountsPlaysOfTheState) {
    AnimationStateMachine machine(graphOf(R"({
      "defaultState": "Loop",
      "states": [ { "name": "Loop", "length": 2, "loop": true }, { "name": "Fast", "length": 2, "loop": true, "speed": 2 },
                  { "name": "Once", "length": 0.5 }, { "name": "Frozen", "length": 1, "speed": 0 } ]
    })"));
    // 5 seconds over a length of 2 make 2.5 plays.
    run(machine, 5.0f, 300);
    EXPECT_NEAR(machine.normalizedTime(), 2.5f, 1e-4f);  // goes on past 1 while it loops

    machine.play("Fast");
    // Speed multiplies the time: 1 second at speed 2 covers the length of 2 exactly once.
    run(machine, 1.0f, 60);
    EXPECT_NEAR(machine.normalizedTime(), 1.0f, 1e-4f);

    machine.play("Once");
    run(machine, 0.25f, 15);
    EXPECT_NEAR(machine.normalizedTime(), 0.5f, 1e-4f);
    run(machine, 10.0f, 60);
    EXPECT_EQ(machine.normalizedTime(), 1.0f);  // a one-shot stops at exactly 1

    machine.play("Frozen", 0.3f);
    // With speed 0 the state keeps the start time that play gave it, however long it runs.
    run(machine, 1.0f, 10);
    EXPECT_FLOAT_EQ(machine.normalizedTime(), 0.3f);

    machine.play("Loop");
    // Negative, NaN and infinite steps must add no time. A NaN that got in would stay in the time
    // for good, since sums with it are NaN again.
    machine.update(-1.0f);
    machine.update(std::numeric_limits<float>::quiet_NaN());
    machine.update(std::numeric_limits<float>::infinity());
    EXPECT_EQ(machine.normalizedTime(), 0.0f);
}

// The graph has no transitions, so play is the one way to change state here. That keeps the checks
// on start times and on failed calls free of other movement.
TEST(AnimationStateMachine, PlayJumpsToAStateByNameAndRestartRewindsIt) {
    AnimationStateMachine machine(graphOf(R"({
      "parameters": [ { "name": "CarStatus", "type": "float" } ],
      "defaultState": "Idle",
      "states": [ { "name": "Idle", "length": 1, "loop": true },
                  { "name": "Drive Car", "length": 2 }, { "name": "Sit", "length": 2, "loop": true } ]
    })"));
    machine.setFloat("CarStatus", 4.0f);
    machine.update(0.5f);
    EXPECT_TRUE(machine.play("Drive Car"));
    EXPECT_TRUE(machine.isInState("Drive Car"));
    EXPECT_EQ(machine.normalizedTime(), 0.0f);
    EXPECT_FLOAT_EQ(machine.getFloat("CarStatus"), 4.0f) << "values persist across states";
    run(machine, 1.0f, 10);
    EXPECT_NEAR(machine.normalizedTime(), 0.5f, 1e-5f);
    // restart puts the time back to 0 but keeps the current state, even when that isn't the
    // default state.
    machine.restart();
    EXPECT_TRUE(machine.isInState("Drive Car"));
    EXPECT_EQ(machine.normalizedTime(), 0.0f);

    // The start time is fitted to the state: 3.0 becomes 1 in the one-shot Drive Car, stays 3.0 in
    // the looping Sit, and -1.0 becomes 0.
    EXPECT_TRUE(machine.play("Drive Car", 3.0f));
    EXPECT_EQ(machine.normalizedTime(), 1.0f);  // held to a one-shot's end
    EXPECT_TRUE(machine.play("Sit", 3.0f));
    EXPECT_EQ(machine.normalizedTime(), 3.0f);
    EXPECT_TRUE(machine.play("Sit", -1.0f));
    EXPECT_EQ(machine.normalizedTime(), 0.0f);
    EXPECT_TRUE(machine.play(*machine.graph()->findState("Idle"), 0.25f));
    EXPECT_TRUE(machine.isInState("Idle"));
    EXPECT_FLOAT_EQ(machine.normalizedTime(), 0.25f);

    LogCapture capture;
    EXPECT_FALSE(machine.play("Drive Bike"));
    // The graph has three states, so 3 is the first index past the end.
    EXPECT_FALSE(machine.play(std::size_t{3}));
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_NE(capture.lines()[0].text.find("no state \"Drive Bike\""), std::string::npos);
    EXPECT_NE(capture.lines()[1].text.find("no state #3"), std::string::npos);
    // Both failed calls must leave the machine as it was, in Idle at 0.25.
    EXPECT_TRUE(machine.isInState("Idle"));
    EXPECT_FLOAT_EQ(machine.normalizedTime(), 0.25f);
}

// The two graphs share parameter names but list them in opposite order with different defaults, so
// a value kept by name or by position would show up.
TEST(AnimationStateMachine, ReplacingTheGraphStartsOverWithTheNewGraphsDefaults) {
    const auto walking = graphOf(R"({
      "parameters": [ { "name": "Speed", "type": "float", "default": 1 }, { "name": "Open", "type": "bool" } ],
      "defaultState": "Walk",
      "states": [ { "name": "Walk", "length": 1, "loop": true } ]
    })",
                                 "anim/walking.json");
    const auto driving = graphOf(R"({
      "parameters": [ { "name": "Open", "type": "bool", "default": true }, { "name": "Speed", "type": "float" } ],
      "defaultState": "Drive Car",
      "states": [ { "name": "Idle", "length": 1 }, { "name": "Drive Car", "length": 1 } ]
    })",
                                 "anim/driving.json");

    AnimationStateMachine machine(walking);
    machine.setFloat("Speed", 5.0f);
    run(machine, 0.5f, 5);

    machine.setGraph(driving);
    // Compares the shared pointers, so the machine must hold the very graph it was given, not an
    // equal copy.
    EXPECT_EQ(machine.graph(), driving);
    EXPECT_TRUE(machine.isInState("Drive Car"));
    EXPECT_EQ(machine.normalizedTime(), 0.0f);
    // The 5.0 set under the first graph is gone, and the new graph declares no default for Speed,
    // which leaves 0.
    EXPECT_FLOAT_EQ(machine.getFloat("Speed"), 0.0f);
    EXPECT_TRUE(machine.getBool("Open"));

    machine.setGraph(walking);
    EXPECT_TRUE(machine.isInState("Walk"));
    // Coming back gives the declared default of 1, not the earlier 5.0: a graph's values aren't
    // remembered while another is in use.
    EXPECT_FLOAT_EQ(machine.getFloat("Speed"), 1.0f);

    LogCapture capture;
    // From here the machine acts like one that never had a graph: the write to Speed is ignored
    // and nothing is logged.
    machine.clearGraph();
    EXPECT_FALSE(machine.hasGraph());
    machine.setFloat("Speed", 2.0f);
    machine.update(0.1f);
    EXPECT_FALSE(machine.currentState());
    EXPECT_EQ(machine.getFloat("Speed"), 0.0f);
    EXPECT_TRUE(capture.lines().empty());

    machine.setGraph(driving);
    // The misspelt name provokes a warning on purpose, to show that it quotes the file of the
    // graph now in use.
    machine.setFloat("Sped", 1.0f);
    EXPECT_TRUE(capture.contains("animation graph \"anim/driving.json\": no parameter \"Sped\""));
}

// reset goes further than restart: it returns to the default state and also puts the parameters
// back to their defaults.
TEST(AnimationStateMachine, ResetKeepsTheGraphAndStartsItOver) {
    AnimationStateMachine machine(graphOf(kFighterGraph));
    machine.setInt("hitnumber", 1);
    machine.setTrigger("Bodyhit");
    // Two updates are needed to get well away from the start. The first goes to Punch, and the
    // second takes Bodyhit into Flinch, so at the reset both the state and hitnumber differ from
    // their initial values.
    machine.update(0.1f);
    machine.update(0.1f);
    machine.reset();
    EXPECT_TRUE(machine.hasGraph());
    EXPECT_TRUE(machine.isInState("Firststate"));
    EXPECT_EQ(machine.getInt("hitnumber"), 0);
    EXPECT_FALSE(machine.getBool("Bodyhit"));
}

// The player model's two graphs, walked through the get-in and get-out steps the driving
// sequence relies on: each step is one state, advanced by its status value and rewound.
class PlayerModelGraph : public ::testing::TestWithParam<const char*> {};

// Plays the driving code's part by setting the status values and rewinding by hand. The parameter
// is a path below the content folder, and both graphs must pass the same steps.
TEST_P(PlayerModelGraph, LoadsAndCarriesTheCarAndBikeSequences) {
    const std::string file = GetParam();
    const auto result = AnimationGraph::loadFile(std::string(CELLBLOCK_SOURCE_DIR) + "/content/" + file, file);
    // Stops here on a failed load, because the next line dereferences the graph.
    ASSERT_TRUE(result) << result.errors.str();
    const auto& graph = *result.graph;
    for (const char* state : {"Idle", "Walk", "Run", "Drive Car", "Drive Bike", "Dead"})
        EXPECT_TRUE(graph.findState(state)) << state;
    for (const char* parameter : {"Speed", "CarStatus", "DriveCar", "BikeStatus", "DriveBike", "Dead"})
        EXPECT_TRUE(graph.findParameter(parameter)) << parameter;

    AnimationStateMachine player(result.graph);
    // Opened before the first parameter is set, so the check at the end also proves that each name
    // and type used below fits the graph.
    LogCapture capture;
    EXPECT_TRUE(player.isInState("Idle"));
    // Speeds of 2 and 6 have to select Walk and Run within a single frame each, without waiting
    // for the state before to finish.
    player.setFloat("Speed", 2.0f);
    player.update(1.0f / 60);
    EXPECT_TRUE(player.isInState("Walk"));
    player.setFloat("Speed", 6.0f);
    player.update(1.0f / 60);
    EXPECT_TRUE(player.isInState("Run"));
    player.setFloat("Speed", 0.0f);

    // Car: every step runs until its state has played once, then the next status rewinds it.
    player.restart();
    player.setFloat("CarStatus", 1.0f);
    player.setBool("DriveCar", true);
    EXPECT_TRUE(player.play("Drive Car"));
    std::string steps;
    // Each round waits for the current step to finish, notes its name, then sets the next status.
    // Five rounds note five names, Drive Car to Car Climb Out, and the sixth, reached by status 6,
    // is added after the loop.
    for (int status = 2; status <= 6; ++status) {
        int frames = 0;
        // The bound of 600 frames is ten seconds of play. A state that never reaches 1 then fails
        // the ASSERT below with its name instead of hanging the test.
        while (player.normalizedTime() < 1.0f && frames < 600) {
            player.update(1.0f / 60);
            ++frames;
        }
        ASSERT_LT(frames, 600) << "stuck in " << player.currentStateName();
        steps += std::string(player.currentStateName()) + " > ";
        // The status is set before the rewind and the single update, so that update already sees
        // the new value. If no transition fired, the rewound state would play again and its name
        // would appear twice in steps.
        player.setFloat("CarStatus", static_cast<float>(status));
        player.restart();
        player.update(1.0f / 60);
    }
    steps += std::string(player.currentStateName());
    EXPECT_EQ(steps, "Drive Car > Car Climb In > Car Pull Door > Car Sit > Car Climb Out > Car Shut Door");
    // With DriveCar off, the player has two seconds to find its way back to Idle, with no call to
    // play.
    player.setBool("DriveCar", false);
    run(player, 2.0f, 120);
    EXPECT_TRUE(player.isInState("Idle"));

    // Bike.
    player.setFloat("BikeStatus", 1.0f);
    player.setBool("DriveBike", true);
    EXPECT_TRUE(player.play("Drive Bike"));
    run(player, 1.5f, 90);
    // An exact 1 after 1.5 seconds means that Drive Bike is a one-shot that has ended and is being
    // held there.
    EXPECT_EQ(player.normalizedTime(), 1.0f);
    player.setFloat("BikeStatus", 2.0f);
    player.restart();
    player.update(1.0f / 60);
    EXPECT_TRUE(player.isInState("Bike Ride"));
    // Unlike the step before, this one isn't rewound: Bike Ride must give way on the status value
    // alone, after one frame.
    player.setFloat("BikeStatus", 3.0f);
    player.update(1.0f / 60);
    EXPECT_TRUE(player.isInState("Bike Dismount"));
    player.setBool("DriveBike", false);
    run(player, 2.0f, 120);
    EXPECT_TRUE(player.isInState("Idle"));

    player.setTrigger("Dead");
    player.update(1.0f / 60);
    EXPECT_TRUE(player.isInState("Dead"));
    EXPECT_TRUE(capture.lines().empty());
}

// GoogleTest allows only letters, digits and underscores in such names, so the file paths can't
// serve. The index follows the order of the values listed below, so reordering them means changing
// this too.
std::string graphTestName(const ::testing::TestParamInfo<const char*>& param) {
    return param.index == 0 ? "New" : "Original";
}

INSTANTIATE_TEST_SUITE_P(Content, PlayerModelGraph,
                         ::testing::Values("anim/Player Model New.json", "anim/Player Model original.json"),
                         graphTestName);

}  // namespace
}  // namespace cb
