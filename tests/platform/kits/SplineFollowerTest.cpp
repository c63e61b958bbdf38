// The spline follower that carries the escape boat: even speed along the path, pauses that end
// by themselves or wait for a resume, and the stop/run pair a level uses.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/kits/character/SplineFollower.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

// A straight 30 m path along +z, then the boat on it at 5 m/s.
std::string boatScene(bool loop = false) {
    // The boat is authored at (50, 0, 50), well off the path, so a later x near 0 shows that the
    // follower put it there. The loop flag is spliced in as a bare JSON word.
    return std::string(R"J([
      {"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [0, 0, 10]},
      {"name": "P2", "position": [0, 0, 20]}, {"name": "P3", "position": [0, 0, 30]},
      {"name": "Boat", "position": [50, 0, 50], "components": [{"class": "SplineFollower",
        "points": ["/P0", "/P1", "/P2", "/P3"], "speed": 5, "loop": )J") +
           (loop ? "true" : "false") + "}]}]";
}

// The scene has to be declared first, because members are built in declaration order and the
// follower is looked up in it. A missing follower is reported without ending the test, since a
// constructor can't use the fatal assertions.
struct Boat {
    KitScene scene{boatScene()};
    SplineFollower* follower = scene.component<SplineFollower>("/Boat");
    Boat() { EXPECT_NE(follower, nullptr); }
    float z() { return scene.object("/Boat")->transform().position().z; }
};

TEST(SplineFollower, StartsAtThePathsStartAndTravelsAtItsSpeed) {
    Boat b;
    // A frame at 5 m/s covers about 0.08 m, so the 0.2 m tolerance holds whether or not the first
    // frame already moves the boat.
    b.scene.run(Seconds{1.0 / 60});
    EXPECT_NEAR(b.z(), 0.0f, 0.2f);
    EXPECT_NEAR(b.follower->pathLength(), 30.0f, 0.01f);
    b.scene.run(Seconds{2});
    EXPECT_NEAR(b.z(), 10.0f, 0.2f);
    EXPECT_NEAR(b.scene.object("/Boat")->transform().position().x, 0.0f, 1e-3f);
    // Twelve seconds at 5 m/s would be 60 m, twice the path, so z = 30 shows the distance is held
    // at the end.
    b.scene.run(Seconds{10});
    EXPECT_TRUE(b.follower->reachedEnd());
    EXPECT_NEAR(b.z(), 30.0f, 1e-3f) << "an open path ends at its last point";
}

TEST(SplineFollower, PauseOfZeroWaitsForResume) {
    Boat b;
    b.scene.run(Seconds{1});
    b.follower->pause(0);
    const float held = b.z();
    b.scene.run(Seconds{5});
    EXPECT_FLOAT_EQ(b.z(), held) << "no automatic resume";
    EXPECT_TRUE(b.follower->paused());
    b.follower->resume();
    b.scene.run(Seconds{1});
    EXPECT_NEAR(b.z(), held + 5.0f, 0.2f);
}

TEST(SplineFollower, TimedPauseResumesByItselfAfterItsGameTime) {
    Boat b;
    b.scene.run(Seconds{1});
    b.follower->pause(2);
    const float held = b.z();
    b.scene.run(Seconds{1.9});
    EXPECT_FLOAT_EQ(b.z(), held);
    EXPECT_NEAR(b.follower->pauseRemaining(), 0.1f, 0.02f);
    // The first 0.1 s uses up the pause and the remaining 1.0 s moves the boat 5 m. The tolerance
    // leaves room for the frame in which the pause ends.
    b.scene.run(Seconds{1.1});
    EXPECT_FALSE(b.follower->paused());
    EXPECT_NEAR(b.z(), held + 5.0f, 0.3f) << "about one second of moving after the pause";
}

// Both waits last 3 s against a pause of 1 s, so a countdown running in either state would have
// ended it. Time is stopped right after the enable, with no frame between, so the pause is still
// whole when the last 1.1 s begin.
TEST(SplineFollower, TimedPauseStandsStillWhileDisabledOrTimeIsStopped) {
    Boat b;
    b.follower->pause(1);
    b.follower->setEnabled(false);
    b.scene.run(Seconds{3});
    EXPECT_TRUE(b.follower->paused()) << "a disabled follower's pause does not run down";
    b.follower->setEnabled(true);
    b.scene.engine.time().setTimeScale(0);
    b.scene.run(Seconds{3});
    EXPECT_TRUE(b.follower->paused()) << "nor does it at time scale 0";
    b.scene.engine.time().setTimeScale(1);
    b.scene.run(Seconds{1.1});
    EXPECT_FALSE(b.follower->paused());
}

TEST(SplineFollower, StopAndRunAsALevelDoesIt) {
    Boat b;
    // Stop: disable and pause with no automatic resume.
    b.follower->setEnabled(false);
    b.follower->pause(0);
    b.scene.run(Seconds{3});
    // The authored z is 50, so this also needs the boat to have been placed at the path's start
    // although the test ran no enabled frame.
    EXPECT_LT(b.z(), 0.2f);
    // Run: enable and resume.
    b.follower->setEnabled(true);
    b.follower->resume();
    b.scene.run(Seconds{2});
    EXPECT_NEAR(b.z(), 10.0f, 0.3f);
    // Running again while already running changes nothing.
    b.follower->setEnabled(true);
    b.follower->resume();
    b.scene.run(Seconds{1});
    EXPECT_NEAR(b.z(), 15.0f, 0.3f);
}

TEST(SplineFollower, LoopClosesBackToTheFirstPoint) {
    KitScene scene(boatScene(true));
    auto* follower = scene.component<SplineFollower>("/Boat");
    ASSERT_NE(follower, nullptr);
    EXPECT_GT(follower->pathLength(), 60.0f) << "out and back";
    // One lap plus one second. The travelled distance starts again from 0 at the seam: if the loop
    // were 65 m, 14 s would cover 70 m and read as 5.
    scene.run(Seconds{follower->pathLength() / 5.0f + 1.0f});
    EXPECT_FALSE(follower->reachedEnd());
    EXPECT_NEAR(follower->distanceTravelled(), 5.0f, 0.3f) << "round once and on";
}

TEST(SplineFollower, TooFewPointsLogsOnceAndHolds) {
    // The capture opens before the scene is built, so a line logged during loading counts too. The
    // check for exactly one then covers a full second of frames.
    LogCapture capture;
    KitScene scene(R"J([{"name": "P0"}, {"name": "Boat", "position": [3, 0, 3],
      "components": [{"class": "SplineFollower", "points": ["/P0"]}]}])J");
    scene.run(Seconds{1});
    EXPECT_EQ(capture.count("SplineFollower on /Boat: needs at least two points"), 1u);
    EXPECT_FLOAT_EQ(scene.object("/Boat")->transform().position().x, 3.0f);
}

}  // namespace
}  // namespace cb::test
