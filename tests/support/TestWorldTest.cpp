// The test world every test builds on: how long a run runs, what a world with content loads and
// finds, and that its recorders' journal outlives the engine's teardown.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Text.h"
#include "tests/support/TestWorld.h"

namespace cb::test {
namespace {

TEST(TestWorld, ARunInSecondsIsWholeFramesAtTheFixedDeltaRoundedUp) {
    // Rows worth noting: 0.1 s at 1/60 must give 6 frames and not 7, 1.005 s is 60.3 frames and
    // gives 61, and 0.05 s at 0.02 is 2.5 frames and gives 3. Zero and negative lengths run
    // nothing.
    const struct {
        double delta;
        double seconds;
        int frames;
    } cases[] = {
        {1.0 / 60, 0, 0},    {1.0 / 60, -1, 0},  {1.0 / 60, 1.0 / 60, 1}, {1.0 / 60, 0.01, 1}, {1.0 / 60, 0.1, 6},
        {1.0 / 60, 0.5, 30}, {1.0 / 60, 2, 120}, {1.0 / 60, 1.005, 61},   {0.02, 0.1, 5},      {0.02, 0.05, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.delta << " s a frame");
        TestWorld world(EngineSettings{c.delta, 0});
        const auto before = world.engine.time().frameCount();
        const double ran = world.run(Seconds{c.seconds});
        EXPECT_EQ(world.engine.time().frameCount() - before, static_cast<std::uint64_t>(c.frames));
        EXPECT_NEAR(ran, c.frames * c.delta, 1e-12);
        // Checked before the second run below, which would add its own time to the clock.
        EXPECT_GE(world.engine.time().realTime(), c.seconds - 1e-9) << "it ran at least that long";
        // Compared exactly, since the run in seconds goes through the run in frames and multiplies
        // the same count by the same delta.
        EXPECT_EQ(world.run(Frames{c.frames}), ran) << "the same run counted in frames";
    }
}

TEST(TestWorld, RealTimeRunsWhileTheGameIsPausedAndEachFrameMayStopTheRun) {
    TestWorld world;
    world.engine.time().setTimeScale(0);
    world.run(Seconds{1});
    EXPECT_EQ(world.engine.time().frameCount(), 60u);
    EXPECT_DOUBLE_EQ(world.engine.time().time(), 0.0) << "no game time passed";
    world.engine.time().setTimeScale(1);

    int seen = 0;
    // Ten seconds would be 600 frames; the check returns false when `seen` reaches 5, and that
    // fifth frame is part of the time returned.
    EXPECT_NEAR(world.run(Seconds{10}, [&] { return ++seen < 5; }), 5.0 / 60, 1e-12) << "stopped at the fifth";
    EXPECT_EQ(seen, 5);
    seen = 0;
    // A lambda that returns nothing picks the template overload, which wraps it in a check that
    // returns true.
    world.run(Frames{7}, [&] { ++seen; });
    EXPECT_EQ(seen, 7) << "a check that returns nothing sees every frame and stops none";
}

TEST(TestWorld, AWorldWithContentKeepsItsBuildListInOrderAndFindsWhatItLoaded) {
    // Yard is listed before Cell although the file map sorts Cell first, so the order checked
    // below can come only from the build list.
    TestWorld world(TestWorld::sceneFiles({{"Yard", R"J([{"name": "Gate", "children": [{"name": "Lamp",
                                                 "components": [{"class": "Text", "text": "on"}]}]}])J"},
                                           {"Cell", "[]"}}),
                    "Yard");
    ASSERT_TRUE(world.loaded) << world.report();
    ASSERT_NE(world.library(), nullptr);
    ASSERT_EQ(world.library()->buildList().size(), 2u);
    EXPECT_EQ(world.library()->buildList()[0].name, "Yard");
    EXPECT_EQ(world.library()->buildList()[1].name, "Cell");
    EXPECT_EQ(world.sceneName(), "Yard");
    EXPECT_NE(world.object("/Gate/Lamp"), nullptr);
    EXPECT_EQ(world.object("/Gate/Nothing"), nullptr);
    EXPECT_NE(world.component<Text>("/Gate/Lamp"), nullptr);
    EXPECT_EQ(world.component<Text>("/Gate"), nullptr) << "an object without one";
    EXPECT_EQ(world.component<Text>("/Nowhere"), nullptr) << "no object at all";
    EXPECT_TRUE(world.load("Cell"));
    EXPECT_EQ(world.sceneName(), "Cell");
    EXPECT_FALSE(world.load("Attic"));

    TestWorld bare;
    EXPECT_FALSE(bare.load("Yard")) << "a world without content loads nothing";
    EXPECT_EQ(bare.library(), nullptr);
}

TEST(TestWorld, ItsRecordersHearTheTeardownOfTheEngineIntoAJournalThatIsStillThere) {
    // Declared outside the world so that it can still be read after the world is gone.
    std::vector<std::string> last;
    auto world = std::make_unique<TestWorld>();
    world->build([&](Engine& e) -> SceneObject& {
        SceneObject& root = e.createObject("Cell");
        HookRecorder& recorder = world->recorder(root, "cell", HookRecorder::Lifecycle);
        // Set while the tree is being built, before the creation pass, so that "created" is heard
        // too. The recorder writes its entry before it calls this, so the journal's last call is
        // the hook being handled; at teardown this reads the journal while the engine is being
        // destroyed.
        recorder.onHook = [&last, journal = &world->journal](HookRecorder&, const std::string&, Collider*) {
            last.push_back(journal->calls.back().receiver + "." + journal->calls.back().hook);
        };
        return root;
    });
    world->run(Frames{1});
    EXPECT_EQ(world->journal.take(),
              (std::vector<std::string>{"cell.created", "cell.enabled", "cell.started", "cell.tick", "cell.lateTick"}));
    // take() emptied the journal but not this list, which still holds the five hooks of the first
    // frame.
    last.clear();
    world.reset();
    EXPECT_EQ(last, (std::vector<std::string>{"cell.disabled", "cell.destroyed"}));
}

}  // namespace
}  // namespace cb::test
