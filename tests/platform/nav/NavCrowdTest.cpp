/*
 * Runs the navigation crowd on small levels made of boxes and checks where agents walk, where they
 * come to rest and what they refuse. A test builds a NavTestLevel, takes its crowd, creates agents
 * by id and sets destinations; the level then advances time while a callback samples positions or
 * sets the destination again. Agents are reached through the crowd by their id, so a stale id has
 * to be caught there. Refusals are checked twice, by the returned false and by the line a
 * LogCapture picks up, which must be opened before the call that logs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/nav/NavCrowd.h"
#include "tests/platform/nav/NavTestLevel.h"

namespace cb::test {
namespace {

// Start and goal face each other across z = 0, where wallAcrossZ puts its wall, so the straight
// line between them is blocked and the path has to bend round an end.
constexpr Vec3 kStart{0, 0, -5};
constexpr Vec3 kGoal{0, 0, 5};

NavAgentParams withStop(float stoppingDistance) {
    NavAgentParams p;
    p.stoppingDistance = stoppingDistance;
    return p;
}

// --- Reaching a destination ---

class NavCrowdStopping : public ::testing::TestWithParam<float> {};

// Runs with stopping distances of 0, 1.5 and 3 m. The agent has to stop that far from the goal,
// whether that is on the goal itself or well short of it.
TEST_P(NavCrowdStopping, WalksRoundAWallAndComesToRestAtItsStoppingDistance) {
    const float stop = GetParam();
    const NavBox wall = wallAcrossZ(8.0f);
    NavTestLevel level({floorBox(), wall});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard", kStart, withStop(stop));
    ASSERT_TRUE(crowd.setDestination(agent, kGoal));

    float widest = 0.0f;
    float closestToWall = 100.0f;
    const bool arrived = level.runUntilArrived(agent, 20.0f, [&] {
        const Vec3 p = crowd.position(agent);
        // Both extremes are gathered on the way because the resting place says nothing about the
        // route: an agent that cut through the wall would end at the same spot.
        widest = std::max(widest, std::fabs(p.x));
        closestToWall = std::min(closestToWall, footprintDistance(p, wall.center, wall.size));
    });
    ASSERT_TRUE(arrived);

    const Vec3 restingAt = crowd.position(agent);
    EXPECT_NEAR(groundDistance(restingAt, kGoal), stop, 0.1f);
    EXPECT_NEAR(crowd.remainingDistance(agent), stop, 0.1f);
    EXPECT_GT(widest, 8.0f);                 // it went round the end of the wall
    EXPECT_GT(closestToWall, 0.5f - 0.15f);  // and kept its body out of it (radius, less a voxel)
    EXPECT_LT(crowd.velocity(agent).length(), 1e-3f);

    // One more second after arrival shows that the agent really rests, and neither creeps on
    // toward the goal nor gets pushed back.
    level.simulate(1.0f);
    EXPECT_LT(distance(crowd.position(agent), restingAt), 0.02f);
    EXPECT_TRUE(crowd.hasArrived(agent));
}

INSTANTIATE_TEST_SUITE_P(Distances, NavCrowdStopping, ::testing::Values(0.0f, 1.5f, 3.0f));

TEST(NavCrowd, PathCornersCanBeReadRightAfterTheDestinationIsSet) {
    NavTestLevel level({floorBox(), wallAcrossZ(8.0f)});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Finder", kStart);
    ASSERT_TRUE(crowd.setDestination(agent, kGoal));

    NavPath path;
    // Read before any time is simulated, so the path has to be there as soon as setDestination
    // returns and not after the next update.
    ASSERT_TRUE(crowd.pathCorners(agent, path));
    EXPECT_EQ(path.status(), NavPathStatus::Complete);
    // The start, at least one bend and the goal. Two corners would mean a straight line through
    // the wall.
    ASSERT_GE(path.cornerCount(), 3u);
    EXPECT_LT(groundDistance(path.corners().front(), kStart), 0.05f);
    EXPECT_LT(groundDistance(path.corners().back(), kGoal), 0.05f);
    // Wants a corner at or beyond the wall's end, 8 m to either side, and close to the wall in z,
    // so the bend is at the wall itself and not a detour elsewhere.
    EXPECT_TRUE(std::any_of(path.corners().begin(), path.corners().end(),
                            [](Vec3 c) { return std::fabs(c.x) >= 8.0f && std::fabs(c.z) < 1.5f; }));
    EXPECT_NEAR(crowd.remainingDistance(agent), path.length(), 0.05f);

    // Halfway there, the corners start where the agent stands.
    level.simulate(2.0f);
    ASSERT_TRUE(crowd.pathCorners(agent, path));
    EXPECT_LT(groundDistance(path.corners().front(), crowd.position(agent)), 0.05f);
    EXPECT_LT(groundDistance(path.corners().back(), kGoal), 0.05f);
}

TEST(NavCrowd, KeepsToItsSpeed) {
    for (float speed : {2.0f, 5.0f}) {
        NavTestLevel level({floorBox()});
        NavCrowd& crowd = level.crowd();
        NavAgentParams params;
        params.speed = speed;
        // High enough to reach 5 m/s in about a quarter of a second. The 24 m to the goal take
        // nearly five seconds at that speed, so after two the agent is still at full pace and not
        // yet slowing down.
        params.acceleration = 20.0f;
        const NavAgentId agent = crowd.createAgent("Runner", {-12, 0, 0}, params);
        ASSERT_TRUE(crowd.setDestination(agent, {12, 0, 0}));
        float fastest = 0.0f;
        level.simulate(2.0f, [&] {
            fastest = std::max(fastest, crowd.velocity(agent).length());
            return true;
        });
        EXPECT_LE(fastest, speed + 1e-3f);
        EXPECT_NEAR(fastest, speed, 0.05f * speed);
        EXPECT_NEAR(crowd.velocity(agent).length() / crowd.speed(agent), 1.0f, 0.05f);
    }
}

TEST(NavCrowd, FollowsAMovingDestinationToItsStoppingDistance) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId fighter = crowd.createAgent("Fighter", {-10, 0, -10}, withStop(2.0f));
    Vec3 player{-5, 0, 5};
    level.simulate(8.0f, [&] {
        // Moves by the level's frame length, which keeps the player at 1 m/s whatever that length
        // is. Over the 8 seconds he goes from x = -5 to about x = 3, and the fighter gets a new
        // destination each frame.
        player.x += 1.0f * NavTestLevel::kFrame;  // the player walks away at 1 m/s
        EXPECT_TRUE(crowd.setDestination(fighter, player));
        return true;
    });
    // The fighter may trail by 0.15 m because the destination keeps moving away. The lower bound
    // makes sure it stops short of the player and does not close right in on him.
    EXPECT_LT(groundDistance(crowd.position(fighter), player), 2.0f + 0.15f);
    EXPECT_GT(groundDistance(crowd.position(fighter), player), 2.0f - 0.5f);
}

// A fighter closing on a player who stands still: the player is an avoided obstacle (a stand-in
// agent that never moves), and the fighter must come to rest inside its stopping distance of
// him, never held outside it by keeping away from him. From every side, and with a second
// fighter closing in beside it.
TEST(NavCrowd, ComesToRestWithinItsStoppingDistanceOfAStandingObstacle) {
    // The farthest start is about 15.6 m from the player. Less the 2 m stopping distance, that is
    // some 4.5 s of walking at 3 m/s, so the 10 s below leave plenty of time to settle.
    const Vec3 starts[] = {{-10, 0, -10}, {8, 0, 0}, {0, 0, 9}, {-3, 0, 6}};
    for (bool pair : {false, true}) {
        for (const Vec3 start : starts) {
            SCOPED_TRACE(testing::Message()
                         << "from (" << start.x << ", " << start.z << ")" << (pair ? " with another" : ""));
            NavTestLevel level({floorBox()});
            NavCrowd& crowd = level.crowd();
            const Vec3 player{1, 0, 1};
            NavAgentParams standIn;
            standIn.radius = 0.4f;
            standIn.speed = 0.0f;
            standIn.acceleration = 0.0f;
            standIn.avoidOthers = false;
            crowd.createAgent("Player (obstacle)", player, standIn);
            NavAgentParams fighterParams = withStop(2.0f);
            fighterParams.speed = 3.0f;
            const NavAgentId fighter = crowd.createAgent("Fighter", start, fighterParams);
            NavAgentId other{};
            // Starts 1.5 m to the side with the same goal and settings, so the two compete for
            // room on the way in.
            if (pair) other = crowd.createAgent("Other", start + Vec3{1.5f, 0, 0}, fighterParams);
            level.simulate(10.0f, [&] {
                EXPECT_TRUE(crowd.setDestination(fighter, player));
                if (pair) {
                    EXPECT_TRUE(crowd.setDestination(other, player));
                }
                return true;
            });
            // No tolerance on this side: stopping even slightly outside 2 m counts as a failure.
            // Stopping a little inside is allowed, down to 1.7 m.
            EXPECT_LE(groundDistance(crowd.position(fighter), player), 2.0f);
            EXPECT_GT(groundDistance(crowd.position(fighter), player), 2.0f - 0.3f);
            EXPECT_TRUE(crowd.hasArrived(fighter));
            if (pair) {
                EXPECT_LE(groundDistance(crowd.position(other), player), 2.0f);
            }
        }
    }
}

TEST(NavCrowd, TheSameDestinationAgainChangesNothing) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard", {0, 0, 0}, withStop(1.0f));
    ASSERT_TRUE(crowd.setDestination(agent, {6, 0, 0}));
    ASSERT_TRUE(level.runUntilArrived(agent, 10.0f));
    const Vec3 restingAt = crowd.position(agent);
    for (int i = 0; i < 30; ++i) {
        // Sets the same destination before each of 30 frames, as a caller that follows a target
        // would. If that started the walk afresh, the agent would lose its arrived state or
        // shuffle away from its resting place.
        ASSERT_TRUE(crowd.setDestination(agent, {6, 0, 0}));
        level.simulate(NavTestLevel::kFrame);
    }
    EXPECT_TRUE(crowd.hasArrived(agent));
    EXPECT_LT(distance(crowd.position(agent), restingAt), 0.01f);
}

// --- Refusals ---

TEST(NavCrowd, DestinationOffTheMeshIsRefusedWithOneLineNamingTheAgent) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard 3", {0, 0, 0});
    ASSERT_TRUE(crowd.setDestination(agent, {10, 0, 0}));

    LogCapture capture;
    // Five refusals in a row give one log line, so a caller that retries each frame does not flood
    // the log, yet each call still returns false.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(crowd.setDestination(agent, {100, 0, 0}));
    EXPECT_EQ(capture.count("navigation agent 'Guard 3': destination (100"), 1u);
    EXPECT_TRUE(capture.contains("is off the navigation mesh"));

    // The earlier destination stands.
    EXPECT_EQ(crowd.destination(agent), (Vec3{10, 0, 0}));
    ASSERT_TRUE(level.runUntilArrived(agent, 10.0f));
    EXPECT_LT(groundDistance(crowd.position(agent), {10, 0, 0}), 0.1f);

    // Once a destination has been accepted, a new refusal is logged again.
    EXPECT_TRUE(crowd.setDestination(agent, {5, 0, 0}));
    EXPECT_FALSE(crowd.setDestination(agent, {100, 0, 0}));
    // The count is 2 in all because the same capture is still open: one line from the five
    // refusals above and one from this call, after an accepted destination made the agent report
    // again.
    EXPECT_EQ(capture.count("navigation agent 'Guard 3': destination (100"), 2u);
}

TEST(NavCrowd, AgentPlacedOffTheMeshSaysSoAndStaysPut) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    LogCapture capture;
    // Creation off the mesh still gives a usable id. The agent keeps its exact place, is not
    // pulled to the nearest floor, and takes no destination until it is warped onto the mesh.
    const NavAgentId agent = crowd.createAgent("Boat", {0, 0, 60});
    EXPECT_TRUE(capture.contains("navigation agent 'Boat': is not on the navigation mesh"));
    EXPECT_FALSE(crowd.isOnMesh(agent));
    EXPECT_FALSE(crowd.setDestination(agent, {0, 0, 0}));
    level.simulate(0.5f);
    EXPECT_EQ(crowd.position(agent), (Vec3{0, 0, 60}));

    // Warped onto the floor it can walk.
    EXPECT_TRUE(crowd.warp(agent, {0, 0, 10}));
    EXPECT_TRUE(crowd.isOnMesh(agent));
    EXPECT_TRUE(crowd.setDestination(agent, {0, 0, 0}));
    EXPECT_FALSE(crowd.setDestination(agent, {0, 0, 60}));
    EXPECT_TRUE(capture.contains("navigation agent 'Boat': destination (0, 0, 60) is off the navigation mesh"));
}

// --- Switching, stopping, warping ---

TEST(NavCrowd, DisabledAgentRefusesDestinationsAndLosesItsPath) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    // The last argument creates the agent disabled.
    const NavAgentId agent = crowd.createAgent("Fighter", {0, 0, 0}, {}, false);
    LogCapture capture;
    EXPECT_FALSE(crowd.setDestination(agent, {5, 0, 0}));
    EXPECT_TRUE(capture.contains("navigation agent 'Fighter': cannot take a destination while disabled"));

    crowd.setEnabled(agent, true);
    ASSERT_TRUE(crowd.setDestination(agent, {8, 0, 0}));
    level.simulate(1.0f);
    const Vec3 whereDisabled = crowd.position(agent);
    EXPECT_GT(whereDisabled.x, 1.0f);
    crowd.setEnabled(agent, false);
    // Disabling drops the destination for good, unlike stop(), which keeps it. The agent freezes
    // in the same spot with no velocity, and enabling it again does not bring the old walk back.
    EXPECT_FALSE(crowd.hasDestination(agent));
    level.simulate(1.0f);
    EXPECT_EQ(crowd.position(agent), whereDisabled);
    EXPECT_EQ(crowd.velocity(agent), Vec3{});

    crowd.setEnabled(agent, true);
    level.simulate(1.0f);
    EXPECT_LT(groundDistance(crowd.position(agent), whereDisabled), 0.01f);  // no destination: stands still
}

TEST(NavCrowd, StopBringsTheAgentToRestAndResumeWalksOn) {
    NavTestLevel level({floorBox(), wallAcrossZ(8.0f)});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard", kStart);
    ASSERT_TRUE(crowd.setDestination(agent, kGoal));
    level.simulate(1.0f);

    crowd.stop(agent);
    EXPECT_TRUE(crowd.isStopped(agent));
    // This second is for braking; the place is noted after it. The next second then has to pass
    // without movement, which would fail if the position were noted while the agent was still
    // slowing down.
    level.simulate(1.0f);
    const Vec3 heldAt = crowd.position(agent);
    EXPECT_LT(crowd.velocity(agent).length(), 1e-3f);
    level.simulate(1.0f);
    EXPECT_LT(distance(crowd.position(agent), heldAt), 0.01f);
    EXPECT_TRUE(crowd.hasDestination(agent));
    NavPath path;
    EXPECT_TRUE(crowd.pathCorners(agent, path));  // still knows its way
    EXPECT_LT(groundDistance(path.corners().back(), kGoal), 0.05f);

    crowd.resume(agent);
    EXPECT_TRUE(level.runUntilArrived(agent, 20.0f));
    EXPECT_LT(groundDistance(crowd.position(agent), kGoal), 0.1f);
}

TEST(NavCrowd, WarpMovesAtOnceAndPlansFromTheNewPlace) {
    NavTestLevel level({floorBox(), wallAcrossZ(8.0f)});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Finder", kStart);
    ASSERT_TRUE(crowd.setDestination(agent, kGoal));
    level.simulate(0.5f);

    // Given 0.3 m above the floor on purpose: the agent has to be set down on the mesh, while x
    // and z stay as asked.
    ASSERT_TRUE(crowd.warp(agent, {3, 0.3f, 8}));
    EXPECT_LT(groundDistance(crowd.position(agent), {3, 0, 8}), 1e-3f);
    EXPECT_NEAR(crowd.position(agent).y, 0.0f, 0.15f);
    NavPath path;
    ASSERT_TRUE(crowd.pathCorners(agent, path));
    EXPECT_EQ(path.cornerCount(), 2u);  // on the goal's side of the wall now: a straight line
    // No new setDestination is needed, since the warp keeps the goal and plans again from the new
    // place, about 4.2 m away from it.
    EXPECT_TRUE(level.runUntilArrived(agent, 5.0f));

    LogCapture capture;
    // A refused warp leaves the agent where it stood, here at the goal it has just reached.
    EXPECT_FALSE(crowd.warp(agent, {0, 0, 80}));
    EXPECT_TRUE(capture.contains("navigation agent 'Finder': cannot be warped to (0, 0, 80)"));
    EXPECT_LT(groundDistance(crowd.position(agent), kGoal), 0.1f);
}

TEST(NavCrowd, ShorterStoppingDistanceSendsAnArrivedAgentOn) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Fighter", {0, 0, 0}, withStop(4.0f));
    ASSERT_TRUE(crowd.setDestination(agent, {10, 0, 0}));
    ASSERT_TRUE(level.runUntilArrived(agent, 10.0f));
    EXPECT_NEAR(crowd.position(agent).x, 6.0f, 0.1f);

    // The destination is not set again. Shortening the distance alone has to clear the arrival and
    // send the agent from x = 10 - 4 = 6 on to x = 10 - 2 = 8.
    crowd.setStoppingDistance(agent, 2.0f);
    EXPECT_FALSE(crowd.hasArrived(agent));
    ASSERT_TRUE(level.runUntilArrived(agent, 10.0f));
    EXPECT_NEAR(crowd.position(agent).x, 8.0f, 0.1f);
}

TEST(NavCrowd, NothingMovesWhileTimeStandsStill) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard", {0, 0, 0});
    ASSERT_TRUE(crowd.setDestination(agent, {10, 0, 0}));
    level.simulate(0.5f);
    const Vec3 before = crowd.position(agent);
    // Calls update directly with a step of zero while the agent is in mid-walk, so it has a
    // velocity that must not carry it anywhere. The position is compared exactly, without a
    // tolerance.
    for (int i = 0; i < 30; ++i) crowd.update(0.0f);
    EXPECT_EQ(crowd.position(agent), before);
}

// --- Ids ---

TEST(NavCrowd, DestroyedAgentsIdReadsInvalidEvenWhenItsSlotIsReused) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId first = crowd.createAgent("First", {0, 0, 0});
    EXPECT_FALSE(crowd.isValid(NavAgentId{}));
    EXPECT_TRUE(crowd.isValid(first));
    crowd.destroyAgent(first);
    EXPECT_FALSE(crowd.isValid(first));
    EXPECT_EQ(crowd.agentCount(), 0u);

    const NavAgentId second = crowd.createAgent("Second", {1, 0, 1});
    // Shows that the slot really was reused. Both ids now have the same index, so telling the old
    // one from the new takes more than the index.
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(crowd.isValid(first));
    EXPECT_TRUE(crowd.isValid(second));

    LogCapture capture;
    EXPECT_FALSE(crowd.setDestination(first, {5, 0, 5}));
    crowd.destroyAgent(first);
    // Setting a destination and destroying through the old id each log a line, and neither may
    // reach the second agent that now lives in that slot.
    EXPECT_EQ(capture.count("stale agent id"), 2u);
    EXPECT_TRUE(crowd.isValid(second));
    EXPECT_FALSE(crowd.hasDestination(second));
}

TEST(NavCrowd, AgentsPassingEachOtherKeepApart) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId a = crowd.createAgent("A", {-8, 0, 0});
    // Starts 0.2 m off the other agent's line, so the two do not meet exactly head-on but still
    // have to make way for each other.
    const NavAgentId b = crowd.createAgent("B", {8, 0, 0.2f});
    ASSERT_TRUE(crowd.setDestination(a, {8, 0, 0}));
    ASSERT_TRUE(crowd.setDestination(b, {-8, 0, 0}));
    float closest = 100.0f;
    level.simulate(10.0f, [&] {
        // The smallest gap is taken over the whole run, because the agents are only close for a
        // moment in the middle and end far apart.
        closest = std::min(closest, groundDistance(crowd.position(a), crowd.position(b)));
        return true;
    });
    EXPECT_GT(closest, 0.8f);  // two radii of 0.5, give or take the crowd's soft pushing
    EXPECT_LT(groundDistance(crowd.position(a), {8, 0, 0}), 0.3f);
    EXPECT_LT(groundDistance(crowd.position(b), {-8, 0, 0}), 0.3f);
}

}  // namespace
}  // namespace cb::test
