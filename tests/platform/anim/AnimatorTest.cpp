// Animators: a graph named by a resource, its parameters and states, advanced by game time, and
// replaced by name — by nothing at all when the name is no graph.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/content/AnimationGraph.h"
#include "platform/content/Resources.h"
#include "platform/core/Log.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;

// The test graph "Animators/Door": Idle (2 s, loops) <-> Walk (1 s, loops) on Speed 0.5; any
// state -> Opening (0.5 s) on the trigger Open; Lit (bool, default true), Kind (int, default 2).
const char* kAnimated = R"J([
  {"name": "Door", "components": [{"class": "Animator", "controller": "Animators/Door"}]},
  {"name": "Fast", "components": [{"class": "Animator", "controller": "Animators/Door", "speed": 2}]},
  {"name": "Later", "active": false, "components": [{"class": "Animator", "controller": "Animators/Door"}]},
  {"name": "Off", "components": [{"class": "Animator", "enabled": false, "controller": "Animators/Door"}]}
])J";

// Stops at the first line logged at Warning or above; lower levels do not count, and an empty
// capture gives false.
bool anyWarning(const LogCapture& capture) {
    for (const auto& line : capture.lines())
        if (line.level >= LogLevel::Warning) return true;
    return false;
}

TEST(Animator, PlaysItsGraphAdvancedByGameTimeAndSpeed) {
    test::WidgetScene s(kAnimated);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* door = s.component<Animator>("/Door");
    auto* fast = s.component<Animator>("/Fast");
    EXPECT_EQ(door->currentStateName(), "Idle");
    // Idle lasts 2 s, so one second brings Door to 1 / 2 = 0.5, while Fast, at speed 2, covers the
    // full 2 s and reaches 1.0. The tolerances leave room for a run that does not land exactly on
    // the second.
    s.run(Seconds{1.0});
    EXPECT_NEAR(door->normalizedTime(), 0.5f, 0.02f);
    EXPECT_NEAR(fast->normalizedTime(), 1.0f, 0.03f);

    s.engine.time().setTimeScale(0);
    // 1.0 is above the 0.5 that leads to Walk, so the condition holds throughout the pause;
    // staying in Idle shows that transitions wait as well as the state's time. The value is kept,
    // and the first frame after the time scale returns takes the transition.
    door->setFloat("Speed", 1.0f);
    s.run(Seconds{1.0});
    EXPECT_EQ(door->currentStateName(), "Idle") << "a paused level holds animations still";
    EXPECT_NEAR(door->normalizedTime(), 0.5f, 0.02f);

    s.engine.time().setTimeScale(1);
    s.run(Frames{1});
    EXPECT_EQ(door->currentStateName(), "Walk");

    auto* off = s.component<Animator>("/Off");
    // With no advance nothing uses up the trigger, so it is still set half a second later. getBool
    // reads a trigger as well as a bool.
    off->setTrigger("Open");
    s.run(Seconds{0.5});
    EXPECT_EQ(off->currentStateName(), "Idle") << "a disabled animator does not advance";
    EXPECT_TRUE(off->getBool("Open"));
}

TEST(Animator, ParametersStatesAndRestarts) {
    test::WidgetScene s(kAnimated);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* door = s.component<Animator>("/Door");
    // The graph's defaults can be read before a single frame has run.
    EXPECT_TRUE(door->getBool("Lit"));
    EXPECT_EQ(door->getInteger("Kind"), 2);
    door->setInteger("Kind", 5);
    door->setBool("Lit", false);
    EXPECT_EQ(door->getInteger("Kind"), 5);
    EXPECT_FALSE(door->getBool("Lit"));

    // Setting a trigger only marks it; the any-state transition is looked at when a frame
    // advances. Taken back before that frame, it leaves Door in Idle, while the second one, left
    // standing, is acted on by the next frame.
    door->setTrigger("Open");
    door->resetTrigger("Open");
    s.run(Frames{1});
    EXPECT_EQ(door->currentStateName(), "Idle");
    door->setTrigger("Open");
    s.run(Frames{1});
    EXPECT_TRUE(door->isInState("Opening"));
    // One second is twice the 0.5 s of Opening, so an unheld time would read about 2. The
    // comparison is exact because the time is held at 1, not merely near it.
    s.run(Seconds{1.0});
    EXPECT_EQ(door->normalizedTime(), 1.0f) << "a state that does not loop stops at 1";
    door->restartState();
    EXPECT_EQ(door->normalizedTime(), 0.0f);

    // Nothing has raised Speed here, so play enters Walk without asking the transition conditions,
    // at a quarter of its length and with no frame in between.
    EXPECT_TRUE(door->play("Walk", 0.25f));
    EXPECT_EQ(door->currentStateName(), "Walk");
    EXPECT_EQ(door->normalizedTime(), 0.25f);

    // Opened only now, so that it sees just the two misuses below: an unknown state and a
    // misspelled parameter. The lines are found by the graph's own name, anim/Door.json, not by
    // the resource name Animators/Door.
    LogCapture capture;
    EXPECT_FALSE(door->play("Fly"));
    door->setFloat("Sped", 1);
    EXPECT_EQ(capture.count("anim/Door.json"), 2u) << "each misuse names the graph once";
}

TEST(Animator, AnAnimatorOnAnInactiveObjectCanBeSetUpBeforeItIsShown) {
    test::WidgetScene s(kAnimated);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* later = s.component<Animator>("/Later");
    // The value has to survive activation: if becoming active put the defaults back, Speed would
    // be 0 again and Walk would not be reached.
    later->setFloat("Speed", 2.0f);
    EXPECT_EQ(later->getFloat("Speed"), 2.0f);
    s.object("/Later")->setActive(true);
    s.run(Frames{1});
    s.run(Frames{1});
    EXPECT_EQ(later->currentStateName(), "Walk");
}

TEST(Animator, ReplacingTheGraphStartsOverAndANameThatIsNoGraphLeavesNone) {
    test::WidgetScene s(kAnimated);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* door = s.component<Animator>("/Door");
    door->setFloat("Speed", 1.0f);
    s.run(Frames{1});
    // Door must have left Idle first, or being in Idle after the replacement would prove nothing.
    ASSERT_EQ(door->currentStateName(), "Walk");

    door->setController("Animators/Door");
    EXPECT_EQ(door->currentStateName(), "Idle") << "the same graph again starts over";
    EXPECT_EQ(door->getFloat("Speed"), 0.0f);

    // Names that are no graph: unknown, another kind of resource, empty.
    for (const char* name : {"Animators/Missing", "Click", "Red", ""}) {
        // Each round starts from a working graph, so that every bad name is seen to take one away.
        door->setController("Animators/Door");
        ASSERT_TRUE(door->hasGraph());
        // Opened before the bad name is set, so the replacement itself must be as quiet as the
        // calls and the frame after it.
        LogCapture capture;
        door->setController(name);
        EXPECT_FALSE(door->hasGraph()) << name;
        // The name is kept as written even though it led to no graph.
        EXPECT_EQ(door->controller().name, name);
        door->setFloat("Speed", 3.0f);
        door->setInteger("Kind", 1);
        door->setBool("Lit", true);
        door->setTrigger("Open");
        door->resetTrigger("Open");
        EXPECT_FALSE(door->play("Walk"));
        door->restartState();
        s.run(Frames{1});
        // Without a graph the values just set are dropped and reads give zero values: Speed is 0
        // and not 3, Kind is 0 and not the graph's default of 2.
        EXPECT_EQ(door->getFloat("Speed"), 0.0f) << name;
        EXPECT_EQ(door->getInteger("Kind"), 0) << name;
        EXPECT_FALSE(door->getBool("Lit")) << name;
        EXPECT_EQ(door->currentStateName(), "") << name;
        EXPECT_EQ(door->normalizedTime(), 0.0f) << name;
        EXPECT_FALSE(anyWarning(capture)) << name << ": calls without a graph are quiet";
    }
}

TEST(Animator, FindsItsGraphInResourcesATestProvides) {
    Engine engine;
    auto resources = std::make_shared<Resources>();
    auto graph = AnimationGraph::load(nlohmann::json::parse(test::kTestGraph), "anim/own.json");
    ASSERT_TRUE(graph) << graph.errors.str();
    // The first argument is the name setController looks up; anim/own.json is only the label the
    // graph was loaded under.
    resources->addAnimationGraph("Animators/Own", graph.graph);
    engine.provide(resources);

    auto& animator = engine.createObject("Thing").addComponent<Animator>();
    EXPECT_FALSE(animator.hasGraph());
    animator.setController("Animators/Own");
    EXPECT_TRUE(animator.hasGraph());
    EXPECT_EQ(animator.currentStateName(), "Idle");
    // The state machine must run on the very graph that was added, not on an equal one.
    EXPECT_EQ(animator.stateMachine().graph(), graph.graph);
}

TEST(Animator, ThePlayerGraphsOfTheGameContentAreNamedResources) {
    ContentErrors errors;
    // Reads the real content folder under the source directory, so renaming or breaking either
    // graph there fails this test.
    auto resources = Resources::load(std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content", errors);
    ASSERT_TRUE(resources) << errors.str();
    Engine engine;
    engine.provide(std::shared_ptr<Resources>(std::move(resources)));
    auto& animator = engine.createObject("Player").addComponent<Animator>();
    for (const char* name : {"Animators/Player Model New", "Animators/Player Model original"}) {
        animator.setController(name);
        EXPECT_TRUE(animator.hasGraph()) << name;
        // The default state is entered by setController itself; no frame is run here.
        EXPECT_FALSE(animator.currentStateName().empty()) << name;
    }
}

}  // namespace
}  // namespace cb
