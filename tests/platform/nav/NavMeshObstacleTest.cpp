// The "NavMeshObstacle" component: carved and avoided volumes that follow their objects and come
// and go with their enabled flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "tests/platform/nav/NavSceneFixture.h"

namespace cb::test {
namespace {

const Vec3 kCrateSize{4, 2, 4};

std::string crate(const std::string& fields, Vec3 at = {0, 1, 0}) {
    return R"J({"name": "Crate", "position": [)J" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + R"J(], "components": [{"class": "NavMeshObstacle", )J" + fields + "}]}";
}

bool pathCrosses(std::span<const Vec3> corners, Vec3 center, Vec3 size) {
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k <= 100; ++k)
            if (footprintDistance(lerp(corners[i], corners[i + 1], k / 100.0f), center, size) == 0.0f) return true;
    return false;
}

TEST(NavMeshObstacle, ACarvedBoxIsWalkedRoundWithTheAgentsBodyKeptOut) {
    NavSceneFixture s({{"Yard", objects({kFloor, crate(R"J("size": [4, 2, 4], "carve": true)J"), guard()})}});
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_FALSE(pathCrosses(agent.pathCorners(), {0, 1, 0}, kCrateSize));
    EXPECT_GE(agent.pathCorners().size(), 3u);

    float closest = 100;
    ASSERT_TRUE(s.runUntilArrived(agent, 20, [&] {
        closest = std::min(closest, footprintDistance(agent.transform().position(), {0, 1, 0}, kCrateSize));
    }));
    EXPECT_GT(closest, 0.5f - 0.15f);
}

TEST(NavMeshObstacle, ACarvedObstacleFollowsItsObjectAndGoesWhenDisabled) {
    NavSceneFixture s(
        {{"Yard", objects({kFloor, crate(R"J("size": [4, 2, 4], "carve": true)J", {10, 1, 10}), guard()})}});
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_EQ(agent.pathCorners().size(), 2u);  // out of the way: straight

    SceneObject& box = *s.object("/Crate");
    box.transform().setPosition({0, 1, 0});  // pushed into the lane
    s.run(Seconds{2.0 / 60.0});
    ASSERT_TRUE(agent.setDestination({-3, 0, 7}));  // planned on the re-cut mesh
    EXPECT_FALSE(pathCrosses(agent.pathCorners(), {0, 1, 0}, kCrateSize));
    EXPECT_GE(agent.pathCorners().size(), 3u);

    box.getComponent<NavMeshObstacle>()->setEnabled(false);
    s.run(Seconds{2.0 / 60.0});
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_EQ(agent.pathCorners().size(), 2u);
    EXPECT_EQ(s.navigation().mesh()->obstacleCount(), 0u);
}

TEST(NavMeshObstacle, AnAvoidedObstacleIsSteeredRoundAndFollowsItsObject) {
    // A still walker in the middle of the lane, not carved: the agent plans straight through and
    // steers round it.
    NavSceneFixture s(
        {{"Yard", objects({kFloor, crate(R"J("shape": "cylinder", "radius": 0.8, "height": 2)J"), guard()})}});
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_EQ(agent.pathCorners().size(), 2u);

    float closest = 100;
    ASSERT_TRUE(s.runUntilArrived(agent, 20, [&] {
        closest = std::min(closest, groundDistance(agent.transform().position(), {0, 0, 0}));
    }));
    EXPECT_GT(closest, 0.8f + 0.5f - 0.25f);  // both bodies, give or take a little squeeze

    // Moved into the way back: it is steered round where it stands now.
    s.object("/Crate")->transform().setPosition({0, 1, -2});
    ASSERT_TRUE(agent.setDestination(kStart));
    closest = 100;
    ASSERT_TRUE(s.runUntilArrived(agent, 20, [&] {
        closest = std::min(closest, groundDistance(agent.transform().position(), {0, 0, -2}));
    }));
    EXPECT_GT(closest, 0.8f + 0.5f - 0.25f);
}

TEST(NavMeshObstacle, AnUnknownShapeLogsOneLineNamingTheObjectAndIsABox) {
    LogCapture capture;
    NavSceneFixture s({{"Yard", objects({kFloor, crate(R"J("shape": "sphere", "size": [4, 2, 4], "carve": true)J")})}});
    ASSERT_TRUE(s.load("Yard"));
    EXPECT_TRUE(capture.contains("/Crate: NavMeshObstacle shape 'sphere'"));
    EXPECT_EQ(s.object("/Crate")->getComponent<NavMeshObstacle>()->kind(), NavObstacleShape::Kind::Box);
    EXPECT_EQ(s.navigation().mesh()->obstacleCount(), 1u);
}

}  // namespace
}  // namespace cb::test
