// `validate` holds the content to what the game sets on its animators: every parameter a
// component's registration says it sets, and every trigger or state a binding names, is in the
// graph of the animator it goes to. As shipped it passes; each way a graph or an animator can
// fall short is reported where the content puts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

// A file that cannot be opened gives an empty string, which the caller's search for the text to
// replace then reports as a failure.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of the first test: a single text edit to a copy of the content, and the part of the
// report that edit must bring about.
struct Shortfall {
    const char* what;
    const char* file;  // relative to the content root; empty: the content as shipped
    const char* from;  // text replaced in that file
    const char* to;
    const char* expected;  // a line the report holds; empty: the report is empty
};

// Each edit has to leave valid JSON, which is why the rows that remove a parameter take its
// trailing comma along, while the row that changes a type leaves the comma outside the match. An
// expected text may be just the tail of a line, from the component's field onwards. Problems are
// expected where the animator is used, not where the graph is defined: removing "canPunch" from
// the graph file is reported under the fighter's template.
const Shortfall kShortfalls[] = {
    {"as shipped", "", "", "", ""},
    {"a fighter's graph without the striking flag", "anim/Escape Fighter.json",
     R"({"name": "canPunch", "type": "bool"},)", "",
     "templates/Escape Fighter.json: /object/components/4/animator: the animation graph \"Animators/Escape Fighter\" "
     "of \"/Fighter\" has no parameter \"canPunch\" (bool) that FightingPed_AA sets"},
    {"a fighter's graph with the striking flag of another type", "anim/Escape Fighter.json",
     R"({"name": "canPunch", "type": "bool"})", R"({"name": "canPunch", "type": "trigger"})",
     "/animator: the animation graph \"Animators/Escape Fighter\" of \"/Fighter\" has \"canPunch\" as a trigger, "
     "but FightingPed_AA sets it as a bool"},
    {"a fighter's death the graph cannot tell", "anim/Escape Fighter.json", R"({"name": "type", "type": "int"},)", "",
     "templates/Escape Fighter.json: /object/components/5: the animation graph \"Animators/Escape Fighter\" of "
     "\"/Fighter\" has no parameter \"type\" (int) that HealthManager_AA sets"},
    {"a fighter whose animator plays no graph", "templates/Escape Fighter.json",
     R"({"class": "Animator", "controller": "Animators/Escape Fighter"})", R"({"class": "Animator"})",
     "templates/Escape Fighter.json: /object/components/4/animator: the Animator of \"/Fighter\" has no graph, so "
     "what FightingPed_AA sets on it (\"speed\", \"canPunch\", \"yaw\", \"hitnumber\") shows nothing"},
    // The tap tasks: each tap's animation shows on the animator it is set on.
    {"the escape's push-ups without their graph", "scenes/escape/level-6.json",
     R"({"class": "Animator", "controller": "Animators/Push Ups"})", R"({"class": "Animator"})",
     "/_anim: the Animator of \"/Levels/Level 6/Push Ups\" has no graph, so what Punishment sets on it "
     "(\"DoPushUp\") shows nothing"},
    {"the beating guard playing a graph without the blow", "scenes/escape/level-7.json",
     R"("controller": "Animators/Punishment Guard")", R"("controller": "Animators/Jail Gate")",
     "/_PoliceMananim: the animation graph \"Animators/Jail Gate\" of \"/Levels/Level 7/Guard\" has no "
     "parameter \"DoPushUp\" (bool) that punishmentPhenti sets"},
    {"the story's jail gate without its graph", "scenes/story/level-07.json",
     R"({"class": "Animator", "controller": "Animators/Jail Gate"})", R"({"class": "Animator"})",
     "/Gateanim: the Animator of \"/Levels/Level 07/Break Door/Gate\" has no graph, so what DoorBreakController "
     "sets on it (\"JailGateOpen\") shows nothing"},
};

// Runs the validator over the real content once per row, each time with at most one edit. The
// unedited row must give an empty report, which ties the problems in the other rows to their
// edits. Changing the shipped content can therefore fail this test, either because it no longer
// validates or because a row's text is gone.
TEST(AnimatorUse, ValidateReportsAParameterTheAnimatorsGraphLacks) {
    const std::filesystem::path shipped = std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content";
    for (const Shortfall& shortfall : kShortfalls) {
        SCOPED_TRACE(shortfall.what);
        // A new folder and a new engine for each row keep one row's edit out of the next.
        test::ContentFolder folder;
        std::filesystem::copy(shipped, folder.root(), std::filesystem::copy_options::recursive);
        if (*shortfall.file) {
            std::string text = readText(folder.root() / shortfall.file);
            // Fails on a row that has gone stale through a content change, and guards the replace
            // below, which throws when given npos. Being an ASSERT, it ends the whole test, so the
            // rows after a stale one are not tried.
            const auto at = text.find(shortfall.from);
            ASSERT_NE(at, std::string::npos) << shortfall.file << " no longer holds " << shortfall.from;
            // Only the first match is replaced, so a row's text must be long enough to find the
            // intended place first. The length comes from `from`, since `to` may be shorter or
            // empty.
            folder.write(shortfall.file, text.replace(at, std::string(shortfall.from).size(), shortfall.to));
        }
        // Declared after the folder and so destroyed before it, while the folder object still
        // exists.
        Engine engine;
        ASSERT_TRUE(folder.open(engine));
        LogCapture quiet;
        const std::string report = folder.library()->validateAll(engine).str();
        // An expected problem may stand among others in the report, so it is searched for; a row
        // without one demands an exactly empty report. Either way a mismatch prints the report and
        // the loop goes on.
        if (*shortfall.expected) EXPECT_NE(report.find(shortfall.expected), std::string::npos) << report;
        else EXPECT_EQ(report, "");
    }
}

// A binding that names a trigger or a state: checked against the graph of the animator it calls.
TEST(AnimatorUse, ValidateReportsABindingToATriggerOrStateTheGraphLacks) {
    // The binding is spliced into a JSON string inside the scene, so its quotes carry a backslash
    // even in a raw literal: the scene file holds \"Knock\" and the parser turns that into
    // "Knock".
    struct Case {
        const char* binding;
        const char* expected;  // empty: no problem
    };
    // Two bindings that fit the graph come first and must pass in silence. The rest miss in one
    // way each: an unknown trigger, a name that exists but is a bool, an unknown state, and an
    // animator with no graph at all.
    const Case cases[] = {
        {R"(/Door:Animator.setTrigger(\"Knock\"))", ""},
        {R"(/Door:Animator.play(\"Open\"))", ""},
        {R"(/Door:Animator.setTrigger(\"Kick\"))",
         "scenes/Hall.json: /objects/1/components/1/onClick/0: the animation graph \"Animators/Door\" of \"/Door\" has "
         "no trigger \"Kick\" for setTrigger"},
        {R"(/Door:Animator.resetTrigger(\"Locked\"))",
         "/onClick/0: the animation graph \"Animators/Door\" of \"/Door\" has \"Locked\" as a bool, not a trigger for "
         "resetTrigger"},
        {R"(/Door:Animator.play(\"Ajar\"))",
         "/onClick/0: the animation graph \"Animators/Door\" of \"/Door\" has no state \"Ajar\" for play"},
        {R"(/Plain:Animator.setTrigger(\"Knock\"))",
         "/onClick/0: the Animator of \"/Plain\" has no graph, so setTrigger \"Knock\" does nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        // The smallest content that can show each case. The expected paths depend on its order:
        // Bell is object 1, its Button is component 1 after the WidgetRect, and the binding is
        // entry 0, giving /objects/1/components/1/onClick/0. Putting an object before Bell or a
        // component before its Button breaks the first full path. The graph in anim/Door.json is
        // referred to as "Animators/Door", and Plain has no controller on purpose.
        test::ContentFolder folder({
            {"build.json", R"({"scenes": [{"name": "Hall", "file": "scenes/Hall.json"}]})"},
            {"anim/Door.json", R"({"parameters": [{"name": "Knock", "type": "trigger"},
                {"name": "Locked", "type": "bool"}], "defaultState": "Shut",
                "states": [{"name": "Shut", "length": 1}, {"name": "Open", "length": 1}]})"},
            {"scenes/Hall.json", std::string(R"({"objects": [
                {"name": "Door", "components": [{"class": "Animator", "controller": "Animators/Door"}]},
                {"name": "Bell", "components": [{"class": "WidgetRect"},
                    {"class": "Button", "onClick": [")") +
                                     c.binding + R"("]}]},
                {"name": "Plain", "components": [{"class": "Animator"}]}]})"},
        });
        Engine engine;
        ASSERT_TRUE(folder.open(engine));
        LogCapture quiet;
        // The button is never pressed; the problem has to be found from the content alone.
        const std::string report = folder.library()->validateAll(engine).str();
        if (*c.expected) EXPECT_NE(report.find(c.expected), std::string::npos) << report;
        else EXPECT_EQ(report, "");
    }
}

}  // namespace
}  // namespace cb
