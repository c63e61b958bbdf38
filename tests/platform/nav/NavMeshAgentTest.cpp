// The "NavMeshAgent" component: destinations, stopping, the object following its agent,
// teleports, refusals and the enabled flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "tests/platform/nav/NavSceneFixture.h"

namespace cb::test {
namespace {

// Builds a scene of floor, wall and guard. The argument is a bare piece of JSON such as "speed":
// 1.0, without braces; left empty, it adds no fields to the guard.
NavSceneFixture::Scenes yard(const std::string& agentFields = "") {
    return {{"Yard", objects({kFloor, kWall, guard(agentFields)})}};
}

// Counts the captured lines that contain the text anywhere. A line holding it twice counts once.
std::size_t linesNaming(const LogCapture& capture, const std::string& what) {
    return static_cast<std::size_t>(
        std::count_if(capture.lines().begin(), capture.lines().end(),
                      [&](const LogLine& l) { return l.text.find(what) != std::string::npos; }));
}

// --- Reaching a destination ---

class AgentStopping : public ::testing::TestWithParam<float> {};

// Measures the object's transform rather than the agent's own position, so it also fails when the
// agent walks and its object stays behind or faces the wrong way.
TEST_P(AgentStopping, WalksRoundTheWallAndItsObjectComesToRestAtTheStoppingDistance) {
    const float stop = GetParam();
    // std::to_string writes 2 as 2.000000, which is still a valid JSON number.
    NavSceneFixture s(yard("\"stoppingDistance\": " + std::to_string(stop)));
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    Transform& body = agent.transform();
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination(kGoal));

    float widest = 0;
    float closestToWall = 100;
    // The dot product of two unit vectors is at most 1, so the minimum starts there and can only
    // fall.
    float worstHeading = 1;
    // Counts callbacks, so that the heading is judged in frames 60 to 90 alone, after the first
    // turn. The speed check beside it keeps the velocity from being normalised when it is close to
    // zero.
    int frame = 0;
    const bool arrived = s.runUntilArrived(agent, 20, [&] {
        const Vec3 p = body.position();
        widest = std::max(widest, std::fabs(p.x));
        closestToWall = std::min(closestToWall, footprintDistance(p, kWallCenter, kWallSize));
        const Vec3 v = agent.velocity();
        // Once under way on the first straight leg, the object faces where it walks.
        if (++frame >= 60 && frame <= 90 && v.length() > 1.0f)
            worstHeading = std::min(worstHeading, dot(body.forward(), v / v.length()));
    });
    ASSERT_TRUE(arrived);

    EXPECT_GT(widest, 8.0f);                 // round the end of the wall
    EXPECT_GT(closestToWall, 0.5f - 0.15f);  // its body kept out of it (radius, less a voxel)
    // A dot product of 0.95 allows about 18 degrees between facing and walking.
    EXPECT_GT(worstHeading, 0.95f);
    const Vec3 restingAt = body.position();
    // The object's distance and the agent's remaining path must both match, which ties the two
    // together at rest.
    EXPECT_NEAR(groundDistance(restingAt, kGoal), stop, 0.1f);
    EXPECT_NEAR(agent.remainingDistance(), stop, 0.1f);
    EXPECT_NEAR(restingAt.y, 0.0f, 0.15f);
    EXPECT_LT(agent.velocity().length(), 1e-3f);

    s.run(Seconds{1});
    EXPECT_LT(distance(body.position(), restingAt), 0.02f);
    EXPECT_TRUE(agent.hasArrived());
}

INSTANTIATE_TEST_SUITE_P(Distances, AgentStopping, ::testing::Values(0.0f, 2.0f));

// Reads the path in both forms, as a span and as a copy into a NavPath, with no frame run after
// setDestination.
TEST(NavMeshAgent, PathCornersGoRoundTheWallAndCanBeReadRightAfterTheDestinationIsSet) {
    NavSceneFixture s(yard());
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    EXPECT_TRUE(agent.pathCorners().empty());  // no destination yet
    ASSERT_TRUE(agent.setDestination(kGoal));

    // A span does not own its corners, so it is read to the end before the agent is asked for
    // anything else.
    const std::span<const Vec3> corners = agent.pathCorners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(groundDistance(corners.front(), kStart), 0.05f);
    EXPECT_LT(groundDistance(corners.back(), kGoal), 0.05f);
    EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                            [](Vec3 c) { return std::fabs(c.x) >= 8.0f && std::fabs(c.z) < 1.5f; }));
    NavPath path;
    ASSERT_TRUE(agent.pathCorners(path));
    EXPECT_NEAR(agent.remainingDistance(), path.length(), 0.05f);
    // The destination reads back exactly as it was given, not as a nearby point on the mesh.
    EXPECT_EQ(agent.destination(), kGoal);
}

// At 1 m/s the first 2 s cover at most 2 of the 7 m. Some 5 m are then left, of which the new
// stopping distance of 3 leaves about 2 to walk.
TEST(NavMeshAgent, ScriptedSpeedAndStoppingDistanceTakeEffect) {
    NavSceneFixture s(yard("\"speed\": 1.0"));
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination({0, 0, -12}));  // a straight 7 m away from the wall
    s.run(Seconds{2});
    EXPECT_LE(agent.velocity().length(), 1.0f + 1e-3f);
    // Both values change in mid-walk, and no new destination is set to make them count.
    agent.setSpeed(4.0f);
    agent.setStoppingDistance(3.0f);
    float fastest = 0;
    ASSERT_TRUE(s.runUntilArrived(agent, 10, [&] { fastest = std::max(fastest, agent.velocity().length()); }));
    // In the short way left the agent need not reach 4 m/s; more than 2 already shows that the
    // scene's limit of 1 no longer holds.
    EXPECT_GT(fastest, 2.0f);
    EXPECT_NEAR(groundDistance(agent.transform().position(), {0, 0, -12}), 3.0f, 0.1f);
}

// --- Stopping and resuming ---

TEST(NavMeshAgent, IsStoppedHaltsItWhereItIsAndKeepsTheDestination) {
    NavSceneFixture s(yard());
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination(kGoal));
    s.run(Seconds{1});
    agent.setIsStopped(true);
    s.run(Seconds{1});  // brakes
    // Read after a second of braking, so the next second compares rest with rest.
    const Vec3 halted = agent.transform().position();
    s.run(Seconds{1});
    EXPECT_TRUE(agent.isStopped());
    EXPECT_LT(distance(agent.transform().position(), halted), 0.02f);
    EXPECT_TRUE(agent.hasDestination());
    // Halted on the way is not the same as arrived, although the agent stands still in both cases.
    EXPECT_FALSE(agent.hasArrived());

    // No destination is set again: the one kept during the stop must lead to the goal.
    agent.resume();
    EXPECT_TRUE(s.runUntilArrived(agent, 20));
    EXPECT_LT(groundDistance(agent.transform().position(), kGoal), 0.1f);
}

// --- Moved by something else ---

TEST(NavMeshAgent, ATeleportOfItsObjectWarpsTheAgentThere) {
    NavSceneFixture s(yard());
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination(kGoal));
    s.run(Seconds{1});

    // A script moves the object and asks for its path at once (a path finder does this).
    const Vec3 elsewhere{-10, 0, 8};
    // Writes the transform directly instead of calling warp, so the agent has to notice the move
    // by itself, and before any frame runs, since the path is asked for next.
    agent.transform().setPosition(elsewhere);
    ASSERT_TRUE(agent.setDestination({-10, 0, 12}));
    const std::span<const Vec3> corners = agent.pathCorners();
    ASSERT_EQ(corners.size(), 2u);  // a straight walk on the far side of the wall
    EXPECT_LT(groundDistance(corners.front(), elsewhere), 0.05f);

    // Moved again between frames: the next frame starts from there, not from where it was.
    agent.transform().setPosition({10, 0, 8});
    // A single frame. The margin of 0.2 m leaves room for one step of walking, whereas an object
    // put back at its old place would be about 20 m off.
    s.run(Seconds{1.0 / 60.0});
    EXPECT_LT(groundDistance(agent.transform().position(), {10, 0, 8}), 0.2f);
    // The destination survives the second move: the agent now has some 20.4 m to walk to it from
    // the new place.
    EXPECT_TRUE(s.runUntilArrived(agent, 20));
    EXPECT_LT(groundDistance(agent.transform().position(), {-10, 0, 12}), 0.1f);
}

TEST(NavMeshAgent, WarpMovesObjectAndAgentAtOnceAndRefusesPointsOffTheMesh) {
    NavSceneFixture s(yard());
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    // The point lies 0.3 m above the floor, near enough to be accepted.
    ASSERT_TRUE(agent.warp({5, 0.3f, 5}));
    EXPECT_LT(groundDistance(agent.transform().position(), {5, 0, 5}), 0.05f);
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.15f);  // onto the floor

    LogCapture capture;
    EXPECT_FALSE(agent.warp({100, 0, 100}));
    // A refused warp moves nothing: the object stays where the first warp put it.
    EXPECT_LT(groundDistance(agent.transform().position(), {5, 0, 5}), 0.05f);
    EXPECT_EQ(linesNaming(capture, "/Guard"), 1u);
}

// --- Bad input ---

TEST(NavMeshAgent, ADestinationOffTheMeshLogsOneLineNamingTheObjectAndTheGameGoesOn) {
    NavSceneFixture s(yard());
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    LogCapture capture;
    EXPECT_FALSE(agent.setDestination({100, 0, 100}));
    // A different point from the one before. The second refusal stays silent although its position
    // is new.
    EXPECT_FALSE(agent.setDestination({100, 0, -100}));  // asked every frame, said once
    s.run(Seconds{1});
    EXPECT_EQ(linesNaming(capture, "/Guard"), 1u);
    EXPECT_FALSE(agent.hasDestination());
    EXPECT_LT(groundDistance(agent.transform().position(), kStart), 0.05f);

    // A good destination is accepted after the refusals, so they leave the agent usable.
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_TRUE(s.runUntilArrived(agent, 20));
}

// --- The enabled flag ---

enum class SwitchOff { Component, Object };

// Runs one body for both ways of switching off, since disabling the component and deactivating its
// object must have the same effect on the crowd.
class AgentSwitchedOff : public ::testing::TestWithParam<SwitchOff> {};

TEST_P(AgentSwitchedOff, LeavesTheCrowdAndRejoinsWhereItsObjectStands) {
    NavSceneFixture s(yard());
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    SceneObject& guard = agent.object();
    // Hides which switch is in use, so that the steps below read the same for both.
    auto set = [&](bool on) {
        if (GetParam() == SwitchOff::Component) agent.setEnabled(on);
        else guard.setActive(on);
    };
    ASSERT_TRUE(agent.setDestination(kGoal));
    s.run(Seconds{1});
    // The guard is counted first, so the zero below means that it left and not that it never
    // joined.
    ASSERT_EQ(s.navigation().crowd()->agentCount(), 1u);

    set(false);
    EXPECT_EQ(s.navigation().crowd()->agentCount(), 0u);
    EXPECT_FALSE(agent.isOnNavMesh());
    // Velocity reads zero at once, although the agent was walking and no frame has run since.
    EXPECT_EQ(agent.velocity(), Vec3{});
    const Vec3 left = guard.transform().position();
    s.run(Seconds{1});
    EXPECT_EQ(guard.transform().position(), left);  // nothing moves it now
    {
        // In a scope of its own, so that it counts just these two calls: two refusals, one line.
        LogCapture capture;
        EXPECT_FALSE(agent.setDestination(kGoal));
        EXPECT_FALSE(agent.setDestination(kGoal));
        EXPECT_EQ(linesNaming(capture, "/Guard: NavMeshAgent is disabled"), 1u);
    }

    guard.transform().setPosition({-6, 0, 9});  // moved while off
    set(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasDestination());  // dropped when it left
    // The agent joins at the object's new place; the object is not pulled back to where it was
    // switched off.
    EXPECT_LT(groundDistance(guard.transform().position(), {-6, 0, 9}), 0.05f);
    ASSERT_TRUE(agent.setDestination({6, 0, 9}));
    // Two corners mean a straight 12 m from (-6, 9) to (6, 9). A plan from the old place would not
    // start there.
    EXPECT_EQ(agent.pathCorners().size(), 2u);  // straight, from where it rejoined
    EXPECT_TRUE(s.runUntilArrived(agent, 10));
}

INSTANTIATE_TEST_SUITE_P(Ways, AgentSwitchedOff, ::testing::Values(SwitchOff::Component, SwitchOff::Object));

TEST(NavMeshAgent, AnAgentEnabledLaterJoinsTheMeshCutAtLoad) {
    NavSceneFixture s(yard("\"enabled\": false"));
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_NE(s.navigation().mesh(), nullptr);  // cut at load, for the agent that is off
    EXPECT_FALSE(agent.isOnNavMesh());
    // Joining takes effect within this call, as the next check runs without a frame in between.
    agent.setEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_TRUE(s.runUntilArrived(agent, 20));
}

}  // namespace
}  // namespace cb::test
