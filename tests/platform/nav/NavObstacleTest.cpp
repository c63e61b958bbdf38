/*
 * Checks that obstacles put on a finished navigation mesh cut holes in it, and that paths and
 * walking agents keep out of those holes. The tests build a NavTestLevel from a bare floor, then
 * add, move, reshape, disable or remove obstacles through the mesh. A change that calls for a new
 * cut waits until mesh.update() runs or a simulated frame updates the crowd, so one of these has
 * to come before the result is looked at. Results are read from path corners, from where
 * snapToMesh() puts a point, or from an agent's position after each frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "tests/platform/nav/NavTestLevel.h"

namespace cb::test {
namespace {

// A 6 m wide block standing across the straight line from (0, 0, -6) to (0, 0, 6).
constexpr Vec3 kBlockCenter{0, 1, 0};
// Centred on the origin this covers x from -3 to 3 and z from -0.5 to 0.5, so a path from kFrom to
// kTo has to pass beyond x = 3 or x = -3.
constexpr Vec3 kBlockSize{6, 2, 1};
constexpr Vec3 kFrom{0, 0, -6};
constexpr Vec3 kTo{0, 0, 6};

// Tests whole legs, since two corners can both lie outside the block while the line between them
// runs through it. The footprint is the bare one, without the agent radius. A path of fewer than
// two corners gives false, so callers check the status and corner count first.
bool pathEntersBlock(const NavPath& path, Vec3 center = kBlockCenter, Vec3 size = kBlockSize) {
    const auto c = path.corners();
    for (std::size_t i = 1; i < c.size(); ++i)
        if (legCrossesFootprint(c[i - 1], c[i], center, size)) return true;
    return false;
}

TEST(NavObstacle, PathsGoRoundItOnceItIsCut) {
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    NavPath path;
    const NavObstacleId block = mesh.addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    EXPECT_TRUE(mesh.isValid(block));
    // Adding gives a valid id at once but only queues the cut; the mesh counts as out of date
    // until update() has run.
    EXPECT_FALSE(mesh.isUpToDate());

    mesh.update();
    EXPECT_TRUE(mesh.isUpToDate());
    ASSERT_EQ(mesh.findPath(kFrom, kTo, path), NavPathStatus::Complete);
    // A straight path is just its start and its end, so a third corner is the sign of a detour.
    EXPECT_GE(path.cornerCount(), 3u);
    EXPECT_FALSE(pathEntersBlock(path));
    // At least one corner must lie level with the block and at or beyond one of its ends, which
    // shows that the detour goes round the side.
    EXPECT_TRUE(std::any_of(path.corners().begin(), path.corners().end(),
                            [](Vec3 c) { return std::fabs(c.x) >= 3.0f && std::fabs(c.z) < 1.5f; }));

    // Nothing is left to stand on inside the block: a point there snaps out past its edge.
    const std::optional<Vec3> inside = mesh.snapToMesh({1, 0, 0});
    ASSERT_TRUE(inside.has_value());
    // The point (1, 0, 0) is under the block. The hole is the footprint widened by the agent
    // radius of 0.5, so the nearest mesh lies about that far out; 0.3 leaves room for voxel
    // rounding.
    EXPECT_GT(footprintDistance(*inside, kBlockCenter, kBlockSize), 0.3f);
}

TEST(NavObstacle, AgentWalksRoundItWithoutEnteringIt) {
    NavTestLevel level({floorBox()});
    level.mesh().addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard", kFrom);
    level.simulate(NavTestLevel::kFrame);  // the obstacle is cut by the crowd's update
    ASSERT_TRUE(crowd.setDestination(agent, kTo));

    // Larger than any distance on a 30 m floor, whose diagonal is about 42 m, so the first frame's
    // measurement replaces it.
    float closest = 100.0f;
    ASSERT_TRUE(level.runUntilArrived(agent, 20.0f, [&] {
        closest = std::min(closest, footprintDistance(crowd.position(agent), kBlockCenter, kBlockSize));
    }));
    EXPECT_GT(closest, 0.5f - 0.15f);  // its whole body stayed out (radius, less a voxel)
    EXPECT_LT(groundDistance(crowd.position(agent), kTo), 0.1f);
}

TEST(NavObstacle, DroppedInFrontOfAWalkingAgentItIsWalkedRound) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    const NavAgentId agent = crowd.createAgent("Guard", kFrom);
    ASSERT_TRUE(crowd.setDestination(agent, kTo));
    level.simulate(0.5f);
    // The block's near face is at z = -0.5, so the agent is on its way but still at least 2.5 m
    // short of it when the obstacle appears.
    ASSERT_LT(crowd.position(agent).z, -3.0f);

    // The destination is not set again after this. The path was planned over open floor, so
    // arriving without touching the block means the crowd planned anew by itself.
    level.mesh().addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    float closest = 100.0f;
    ASSERT_TRUE(level.runUntilArrived(agent, 20.0f, [&] {
        closest = std::min(closest, footprintDistance(crowd.position(agent), kBlockCenter, kBlockSize));
    }));
    EXPECT_GT(closest, 0.5f - 0.15f);
    EXPECT_LT(groundDistance(crowd.position(agent), kTo), 0.1f);
}

TEST(NavObstacle, AgentStandingWhereOneAppearsIsMovedOutOfIt) {
    NavTestLevel level({floorBox()});
    NavCrowd& crowd = level.crowd();
    // Inside the block's footprint, where footprintDistance() is 0 until the agent is moved.
    const NavAgentId agent = crowd.createAgent("Guard", {0.5f, 0, 0});
    level.mesh().addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    // One frame has to do both: cut the hole and put the agent back on what is left of the mesh.
    level.simulate(NavTestLevel::kFrame);
    EXPECT_GT(footprintDistance(crowd.position(agent), kBlockCenter, kBlockSize), 0.3f);
}

TEST(NavObstacle, ChasersOfAnObstaclesCarrierStopAtItsEdge) {
    // The player carries an obstacle; a fighter told to walk right up to the player ends at the
    // edge of the hole around them.
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    NavCrowd& crowd = level.crowd();
    Vec3 player{0, 0, 0};
    const NavObstacleId carried = mesh.addObstacle(NavObstacleShape::cylinder(player + Vec3{0, 1, 0}, 0.4f, 2.0f));
    const NavAgentId fighter = crowd.createAgent("Fighter", {-8, 0, -8});
    float closest = 100.0f;
    level.simulate(8.0f, [&] {
        // Half a metre per second for 8 seconds takes the player from x = 0 to x = 4, so the hole
        // is cut again and again while the fighter closes in.
        player.x += 0.5f * NavTestLevel::kFrame;
        mesh.setObstaclePosition(carried, player + Vec3{0, 1, 0});
        // The destination is the middle of the hole, which is off the mesh. It must still be
        // accepted on every frame, with the fighter heading for the nearest edge.
        EXPECT_TRUE(crowd.setDestination(fighter, player));
        closest = std::min(closest, groundDistance(crowd.position(fighter), player));
        return true;
    });
    EXPECT_GT(closest, 0.4f + 0.5f - 0.2f);  // body radius plus the obstacle's, less a voxel and a move threshold
    // Having stayed out is not enough: the fighter must also have caught up, ending within 1.3 m
    // of the player's centre.
    EXPECT_LT(groundDistance(crowd.position(fighter), player), 0.4f + 0.5f + 0.4f);
}

TEST(NavObstacle, CylinderIsWidenedByTheAgentRadius) {
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    mesh.addObstacle(NavObstacleShape::cylinder({0, 1, 0}, 2.0f, 2.0f));
    mesh.update();
    NavPath path;
    ASSERT_EQ(mesh.findPath(kFrom, kTo, path), NavPathStatus::Complete);
    for (std::size_t i = 1; i < path.cornerCount(); ++i) {
        const Vec3 a = path.corners()[i - 1];
        const Vec3 b = path.corners()[i];
        // Samples along each leg, because corners set around a circle can clear it while the chord
        // between them cuts inside. Every sample has to stay more than 2.35 m from the axis.
        for (int s = 0; s <= 100; ++s) {
            const Vec3 p = lerp(a, b, static_cast<float>(s) / 100.0f);
            EXPECT_GT(std::hypot(p.x, p.z), 2.0f + 0.5f - 0.15f) << "leg " << i;
        }
    }
}

TEST(NavObstacle, TurnsTheSameWayAsATransformsYaw) {
    // A long thin box turned 45 degrees: yaw +45 takes its long axis from +x towards -z.
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    mesh.addObstacle(NavObstacleShape::box({0, 1, 0}, {8, 2, 0.4f}, 45.0f));
    mesh.update();
    // Gives about (2.12, 0, -2.12), a point on the long axis of the turned box. Its mirror image
    // (2.12, 0, 2.12) is 3 m off that axis, on open floor. An obstacle turned the wrong way would
    // swap the two results.
    const Vec3 alongLongAxis = Quat::euler(0, 45, 0) * Vec3{3, 0, 0};
    ASSERT_LT(alongLongAxis.z, 0.0f);
    const Vec3 mirrored{alongLongAxis.x, 0, -alongLongAxis.z};

    const std::optional<Vec3> cut = mesh.snapToMesh(alongLongAxis);
    const std::optional<Vec3> open = mesh.snapToMesh(mirrored);
    ASSERT_TRUE(cut && open);
    EXPECT_GT(groundDistance(*cut, alongLongAxis), 0.4f);
    EXPECT_LT(groundDistance(*open, mirrored), 1e-3f);
}

// One way to take an obstacle out of the path and the way to undo it. The members are plain
// function pointers, so the lambdas given for them cannot capture anything.
struct ClearCase {
    const char* name;
    void (*clear)(NavMesh&, NavObstacleId);
    // Takes the id by reference because a removed obstacle can only come back as a new one, with a
    // new id.
    void (*restore)(NavMesh&, NavObstacleId&);
};

class NavObstacleClearing : public ::testing::TestWithParam<ClearCase> {};

TEST_P(NavObstacleClearing, OpensTheWayAgainAndRestoringClosesIt) {
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    NavObstacleId block = mesh.addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    mesh.update();
    NavPath path;
    mesh.findPath(kFrom, kTo, path);
    // Shows that the block forces a detour to begin with; otherwise the two-corner path after
    // clearing would prove nothing.
    ASSERT_GE(path.cornerCount(), 3u);

    GetParam().clear(mesh, block);
    mesh.update();
    ASSERT_EQ(mesh.findPath(kFrom, kTo, path), NavPathStatus::Complete);
    EXPECT_EQ(path.cornerCount(), 2u);

    GetParam().restore(mesh, block);
    mesh.update();
    ASSERT_EQ(mesh.findPath(kFrom, kTo, path), NavPathStatus::Complete);
    EXPECT_GE(path.cornerCount(), 3u);
    EXPECT_FALSE(pathEntersBlock(path));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, NavObstacleClearing,
    ::testing::Values(ClearCase{"disabled", [](NavMesh& m, NavObstacleId id) { m.setObstacleEnabled(id, false); },
                                [](NavMesh& m, NavObstacleId& id) { m.setObstacleEnabled(id, true); }},
                      ClearCase{"removed", [](NavMesh& m, NavObstacleId id) { m.removeObstacle(id); },
                                [](NavMesh& m, NavObstacleId& id) {
                                    id = m.addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
                                }},
                      ClearCase{"moved_aside",
                                [](NavMesh& m, NavObstacleId id) {
                                    // The block now covers x from 7 to 13, well clear of the line
                                    // along x = 0 even when widened.
                                    m.setObstaclePosition(id, {10, 1, 0});
                                },
                                [](NavMesh& m, NavObstacleId& id) { m.setObstaclePosition(id, kBlockCenter); }},
                      ClearCase{"shrunk_to_one_side",
                                [](NavMesh& m, NavObstacleId id) {
                                    // A new shape brings its own centre, so this both shrinks the
                                    // obstacle and moves it to x = 7.5 to 8.5.
                                    m.setObstacleShape(id, NavObstacleShape::box({8, 1, 0}, {1, 2, 1}));
                                },
                                [](NavMesh& m, NavObstacleId& id) {
                                    m.setObstacleShape(id, NavObstacleShape::box(kBlockCenter, kBlockSize));
                                }}),
    [](const ::testing::TestParamInfo<ClearCase>& param) { return std::string(param.param.name); });

TEST(NavObstacle, SmallMovesAreNotCutAgain) {
    NavMeshSettings settings;
    settings.obstacleMoveThreshold = 0.5f;
    NavTestLevel level({floorBox()}, settings);
    NavMesh& mesh = level.mesh();
    const NavObstacleId block = mesh.addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    mesh.update();

    // A move of 0.3 is under the threshold of 0.5: no new cut is due, yet the shape reported back
    // already has the new centre.
    mesh.setObstaclePosition(block, kBlockCenter + Vec3{0.3f, 0, 0});
    EXPECT_TRUE(mesh.isUpToDate());
    EXPECT_EQ(mesh.obstacleShape(block).center, (kBlockCenter + Vec3{0.3f, 0, 0}));
    // Only 0.3 further than the last position set, but 0.6 from where the hole was cut. The
    // threshold is measured from the cut, so small steps add up and cannot drift away unnoticed.
    mesh.setObstaclePosition(block, kBlockCenter + Vec3{0.6f, 0, 0});
    EXPECT_FALSE(mesh.isUpToDate());
    mesh.update();
    // Cut at its new place: the mesh reaches further left than it did.
    const std::optional<Vec3> leftEdge = mesh.snapToMesh({-2.5f, 0, 0});
    ASSERT_TRUE(leftEdge.has_value());
    // The widened hole now starts near x = -2.9, about 0.4 from the point. At the old place it
    // started near -3.5, a full metre away, so 0.5 tells the two apart.
    EXPECT_LT(groundDistance(*leftEdge, {-2.5f, 0, 0}), 0.5f);
}

TEST(NavObstacle, StaleIdIsRefusedWithALine) {
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    const NavObstacleId first = mesh.addObstacle(NavObstacleShape::box(kBlockCenter, kBlockSize));
    mesh.removeObstacle(first);
    EXPECT_FALSE(mesh.isValid(first));
    const NavObstacleId second = mesh.addObstacle(NavObstacleShape::cylinder({5, 1, 5}, 1, 2));
    // The freed slot is used again, so the index alone cannot tell the two obstacles apart; the
    // old id must stay invalid all the same.
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(mesh.isValid(first));
    EXPECT_EQ(mesh.obstacleCount(), 1u);

    LogCapture capture;
    mesh.setObstaclePosition(first, {0, 0, 0});
    mesh.removeObstacle(first);
    EXPECT_EQ(capture.count("navigation mesh of 'test level': "), 2u);
    EXPECT_EQ(capture.count("with a stale obstacle id"), 2u);
    // The refused calls named the slot that the second obstacle now holds, and must not have moved
    // or removed it.
    EXPECT_TRUE(mesh.isValid(second));
    EXPECT_EQ(mesh.obstacleShape(second).kind, NavObstacleShape::Kind::Cylinder);
}

TEST(NavObstacle, ManyChangesInOneFrameAreAllCut) {
    // More obstacles than the tile cache takes in one go, all placed across one corridor.
    NavTestLevel level({floorBox()});
    NavMesh& mesh = level.mesh();
    // Centres run from x = -14 to 15.25 with gaps of 0.25 between boxes, which the widening of 0.5
    // on each side closes. A single update() has to work through all forty.
    for (int i = 0; i < 40; ++i) mesh.addObstacle(NavObstacleShape::box({-14.0f + 0.75f * i, 1, 0}, {0.5f, 2, 0.5f}));
    mesh.update();
    EXPECT_TRUE(mesh.isUpToDate());
    // Together with the widening they close the floor from x = -14.75 to 15.
    NavPath path;
    EXPECT_EQ(mesh.findPath(kFrom, kTo, path), NavPathStatus::Partial);
}

}  // namespace
}  // namespace cb::test
