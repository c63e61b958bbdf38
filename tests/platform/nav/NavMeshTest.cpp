/*
 * Cuts walkable meshes out of boxes and triangles and checks the mesh, the routes found over it,
 * or the reason why there is none. The building tests fill a NavGeometry, hand it to
 * NavMesh::build with settings and a source name, and look at the result before using its mesh,
 * which is null after a failure. Path tests take the mesh of a NavTestLevel and pass findPath a
 * NavPath to fill and mark with a status. Broken input comes from a table of cases, and each must
 * end in an error code, a message and a log line. Positions are mostly compared with a margin,
 * because a mesh cut in cells only approximates its geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/nav/NavMesh.h"
#include "tests/platform/nav/NavTestLevel.h"

namespace cb::test {
namespace {

// --- Building ---

TEST(NavMeshBuild, FloorGivenAsBoxOrAsUpwardTrianglesIsWalkable) {
    NavGeometry asBox;
    // Centred at y = -0.5 and 1 high, so its top face, the floor, lies at y = 0 like the triangles
    // below.
    asBox.addBox({0, -0.5f, 0}, {10, 1, 10});

    NavGeometry asTriangles;
    // The order of the corners matters: the first triangle's edges (0, 0, 10) and (10, 0, 10) have
    // a cross product of (0, 100, 0), pointing up. Reversed, the floor would face down and not be
    // walkable.
    const std::array<Vec3, 4> corners{Vec3{-5, 0, -5}, Vec3{-5, 0, 5}, Vec3{5, 0, 5}, Vec3{5, 0, -5}};
    const std::array<int, 6> quad{0, 1, 2, 0, 2, 3};  // cross(b - a, c - a) points up
    asTriangles.addTriangles(corners, quad);

    for (const NavGeometry* geometry : {&asBox, &asTriangles}) {
        NavMeshBuildResult built = NavMesh::build(*geometry, {}, "floor");
        ASSERT_TRUE(built) << built.message;
        EXPECT_GT(built.mesh->polygonCount(), 0);
        // Asked from half a metre above the floor. The nearest point lies straight below, so x is
        // held to a millimetre while the height may be off by the mesh's coarser steps.
        const std::optional<Vec3> onFloor = built.mesh->snapToMesh({1, 0.5f, 1});
        ASSERT_TRUE(onFloor.has_value());
        EXPECT_NEAR(onFloor->y, 0.0f, 0.15f);
        EXPECT_NEAR(onFloor->x, 1.0f, 1e-3f);
    }
}

// A scene loaded again is cut from the same geometry; what it gets must be what a first cut gives,
// and a changed geometry or agent size must get a mesh of its own, never the one cut before.
TEST(NavMeshBuild, CuttingTheSameGeometryAgainGivesTheSameMeshAndAChangedOneItsOwn) {
    auto walled = [](float wallEnd) {
        NavGeometry g;
        g.addBox({0, -0.5f, 0}, {30, 1, 30});
        // The wall is 12 long and centred 6 before its end: for 3 it spans -9 to 3, for 6 it spans
        // -6 to 6.
        g.addBox({wallEnd - 6.0f, 1, 0}, {12, 2, 1});  // a wall along x, ending at wallEnd
        return g;
    };
    // Gives back no corners when the build or the path fails, which the size checks below then
    // catch. It uses EXPECT because a gtest ASSERT returns void and cannot stand in a lambda that
    // returns a value.
    auto route = [](const NavGeometry& g, const NavMeshSettings& settings) {
        NavMeshBuildResult built = NavMesh::build(g, settings, "walled");
        EXPECT_TRUE(built) << built.message;
        NavPath path;
        std::vector<Vec3> corners;
        // The result is tested first, as there is no mesh to ask after a failed build.
        if (built && built.mesh->findPath({-2, 0, -5}, {-2, 0, 5}, path) == NavPathStatus::Complete)
            corners.assign(path.corners().begin(), path.corners().end());
        return corners;
    };
    NavMeshSettings wide;
    wide.agentRadius = 1.5f;
    const std::vector<Vec3> first = route(walled(3), {});
    const std::vector<Vec3> again = route(walled(3), {});
    const std::vector<Vec3> moved = route(walled(6), {});
    const std::vector<Vec3> wider = route(walled(3), wide);
    ASSERT_GE(first.size(), 3u);
    ASSERT_EQ(again.size(), first.size());
    // Compared without a margin: the same geometry and settings must give the same corners to the
    // last bit.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].x, first[i].x) << "corner " << i;
        EXPECT_EQ(again[i].z, first[i].z) << "corner " << i;
    }
    // Each turns round the end of its own wall nearer the start, as far out as its agent is wide:
    // the first and the second past the east end at 3, the moved wall past its west end at -6, the
    // wide agent past the west end at -9 (the east way is longer for it).
    auto turnX = [](const std::vector<Vec3>& corners) {
        // Starts at -2, the x of both route ends, and keeps the corner farthest from it. Corners
        // at -2, 3.5 and -2 give 3.5.
        float x = -2;
        for (Vec3 c : corners)
            if (std::fabs(c.x + 2) > std::fabs(x + 2)) x = c.x;
        return x;
    };
    ASSERT_GE(moved.size(), 3u);
    ASSERT_GE(wider.size(), 3u);
    // The wall's end at 3 plus a radius of 0.5. Going east takes the route 5.5 m aside, going west
    // to -9.5 would take it 7.5 m.
    EXPECT_NEAR(turnX(first), 3.5f, 0.5f);
    // For the moved wall the west end is nearer: 4.5 m aside to -6.5, against 8.5 m to 6.5 in the
    // east.
    EXPECT_NEAR(turnX(moved), -6.5f, 0.5f);
    EXPECT_NEAR(turnX(wider), -10.5f, 0.5f);

    // The mesh of a repeated cut still takes obstacles: a block at the wall's east end sends the
    // route round its west end.
    NavMeshBuildResult repeated = NavMesh::build(walled(3), {}, "walled");
    ASSERT_TRUE(repeated) << repeated.message;
    // The block covers x from 3 to 7 and so lengthens the wall. The east turn moves out to about
    // 7.5, 9.5 m aside, and the west turn at -9.5, only 7.5 m aside, becomes the shorter way.
    repeated.mesh->addObstacle(NavObstacleShape::box({5, 1, 0}, {4, 2, 4}));
    // The mesh is updated between adding the obstacle and asking for the route; keep this order.
    repeated.mesh->update();
    NavPath blocked;
    ASSERT_EQ(repeated.mesh->findPath({-2, 0, -5}, {-2, 0, 5}, blocked), NavPathStatus::Complete);
    EXPECT_NEAR(turnX({blocked.corners().begin(), blocked.corners().end()}), -9.5f, 0.5f);
}

TEST(NavMeshBuild, BoxTopAboveTheFloorIsAnIsland) {
    // A crate lower than an agent is a floor of its own, not a hole in the ground.
    NavTestLevel level({floorBox(), {{0, 0.5f, 0}, {4, 1, 4}}});
    // The crate is 1 m high and stands on the floor, so its top is at y = 1, just below the point
    // asked for. The snap must find that top and not the ground under it.
    const std::optional<Vec3> top = level.mesh().snapToMesh({0, 1.2f, 0});
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->y, 1.0f, 0.15f);

    NavPath path;
    // Both ends are on the mesh, but nothing links the crate's top to the ground. The result is
    // therefore Partial, and not Invalid as for an end off the mesh.
    EXPECT_EQ(level.mesh().findPath({0, 1, 0}, {10, 0, 10}, path), NavPathStatus::Partial);
}

// One way to spoil a build. The function receives empty geometry and default settings and changes
// what the case needs; the name serves both as the source name in the log and, with its dashes
// replaced, as the test's name.
struct BrokenMeshCase {
    const char* name;
    NavBuildError error;
    const char* reason;  // part of the warning
    std::function<void(NavGeometry&, NavMeshSettings&)> make;
};

class NavMeshBuildFailure : public ::testing::TestWithParam<BrokenMeshCase> {};

// Looks for the failure in two places, the returned result and the log, so a caller that ignores
// the result still leaves a trace. The reason must stand in both.
TEST_P(NavMeshBuildFailure, LogsTheSourceAndLeavesNoMesh) {
    const BrokenMeshCase& c = GetParam();
    NavGeometry geometry;
    NavMeshSettings settings;
    c.make(geometry, settings);

    LogCapture capture;
    NavMeshBuildResult built = NavMesh::build(geometry, settings, c.name);
    EXPECT_FALSE(built);
    EXPECT_EQ(built.mesh, nullptr);
    EXPECT_EQ(built.error, c.error);
    EXPECT_NE(built.message.find(c.reason), std::string::npos) << built.message;
    EXPECT_TRUE(capture.contains(std::string("navigation mesh of '") + c.name + "' was not built"));
    EXPECT_TRUE(capture.contains(c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshBuildFailure,
    ::testing::Values(
        BrokenMeshCase{"empty", NavBuildError::EmptyGeometry, "no geometry", [](NavGeometry&, NavMeshSettings&) {}},
        BrokenMeshCase{"only-a-wall", NavBuildError::NothingWalkable, "nothing in the geometry is walkable",
                       [](NavGeometry& g, NavMeshSettings&) {
                           // The two triangles form an upright rectangle in the plane z = 0, 4
                           // wide and 3 high, with no surface to stand on.
                           g.addTriangle({0, 0, 0}, {0, 3, 0}, {4, 0, 0});
                           g.addTriangle({4, 0, 0}, {0, 3, 0}, {4, 3, 0});
                       }},
        BrokenMeshCase{"floor-facing-down", NavBuildError::NothingWalkable, "nothing in the geometry is walkable",
                       [](NavGeometry& g, NavMeshSettings&) {
                           // The same square as a good floor, wound the other way round: the cross
                           // product for the first triangle is (0, -100, 0), so it faces down.
                           g.addTriangle({-5, 0, -5}, {5, 0, 5}, {-5, 0, 5});
                           g.addTriangle({-5, 0, -5}, {5, 0, -5}, {5, 0, 5});
                       }},
        BrokenMeshCase{"floor-narrower-than-an-agent", NavBuildError::NothingWalkable,
                       "nothing in the geometry is walkable",
                       [](NavGeometry& g, NavMeshSettings&) {
                           // An agent's radius of 0.5 is kept clear along each edge. That takes
                           // 1.0 from a width of 0.6, and nothing is left.
                           g.addBox({0, -0.5f, 0}, {0.6f, 1, 0.6f});
                       }},
        BrokenMeshCase{"index-past-the-vertices", NavBuildError::BadGeometry, "is 3 but only 3 vertices",
                       [](NavGeometry& g, NavMeshSettings&) {
                           const std::array<Vec3, 3> v{Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}};
                           // Three vertices allow the indices 0 to 2, so 3 is the first one past
                           // the end.
                           const std::array<int, 3> i{0, 1, 3};
                           g.addTriangles(v, i);
                       }},
        BrokenMeshCase{"half-a-triangle", NavBuildError::BadGeometry, "not a whole number of triangles",
                       [](NavGeometry& g, NavMeshSettings&) {
                           const std::array<Vec3, 3> v{Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}};
                           // Five indices make one triangle and leave two over.
                           const std::array<int, 5> i{0, 1, 2, 0, 1};
                           g.addTriangles(v, i);
                       }},
        BrokenMeshCase{"not-a-number", NavBuildError::BadGeometry, "vertex 1 is not a finite position",
                       [](NavGeometry& g, NavMeshSettings&) {
                           // The bad number is in the second point, which the message calls vertex
                           // 1 because it counts from 0.
                           g.addTriangle({0, 0, 0}, {0, std::numeric_limits<float>::quiet_NaN(), 1}, {1, 0, 0});
                       }},
        BrokenMeshCase{"zero-cells", NavBuildError::BadSettings, "cell size",
                       [](NavGeometry& g, NavMeshSettings& s) {
                           // The floor is a good one, so the cell size set below is the only thing
                           // to refuse.
                           g.addBox({0, -0.5f, 0}, {10, 1, 10});
                           s.cellSize = 0;
                       }},
        BrokenMeshCase{"tile-too-wide", NavBuildError::BadSettings, "wider than 255 cells",
                       [](NavGeometry& g, NavMeshSettings& s) {
                           g.addBox({0, -0.5f, 0}, {10, 1, 10});
                           // 250 is itself less than 255, so the limit applies to the tile's width
                           // worked out in cells and not to the bare setting.
                           s.tileSize = 250;
                       }}),
    [](const ::testing::TestParamInfo<BrokenMeshCase>& param) {
        // gtest does not allow dashes in test names, so only-a-wall becomes only_a_wall.
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(NavMeshBuild, SceneWithoutAMeshGoesOnWithAgentsThatStayPut) {
    // A crowd may be made without a mesh. Its agents get valid ids and keep their places, but take
    // no destination.
    NavCrowd crowd(nullptr);
    LogCapture capture;
    const NavAgentId guard = crowd.createAgent("Guard", {1, 0, 2});
    EXPECT_TRUE(crowd.isValid(guard));
    EXPECT_FALSE(crowd.setDestination(guard, {5, 0, 5}));
    EXPECT_TRUE(capture.contains("navigation agent 'Guard': there is no navigation mesh"));
    // A step without a mesh must run through and leave the agent exactly where it was created.
    crowd.update(1.0f / 60.0f);
    EXPECT_EQ(crowd.position(guard), (Vec3{1, 0, 2}));
    EXPECT_EQ(crowd.velocity(guard), Vec3{});
}

// --- Paths ---

TEST(NavMeshPath, GoesAroundTheEndOfAWall) {
    const NavBox wall = wallAcrossZ(8.0f);
    NavTestLevel level({floorBox(), wall});
    NavPath path;
    ASSERT_EQ(level.mesh().findPath({0, 0, -5}, {0, 0, 5}, path), NavPathStatus::Complete);

    const auto corners = path.corners();
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(groundDistance(corners.front(), {0, 0, -5}), 0.05f);
    EXPECT_LT(groundDistance(corners.back(), {0, 0, 5}), 0.05f);

    // Asks for a corner just past either end of the wall, with |x| from 8 up to 9.5 and z near 0.
    // A wider detour would also avoid the wall but fail here.
    bool turnsAtWallEnd = false;
    for (Vec3 c : corners) {
        const float beyondEnd = std::fabs(c.x) - 8.0f;
        if (beyondEnd >= 0.0f && beyondEnd < 1.5f && std::fabs(c.z) < 1.5f) turnsAtWallEnd = true;
    }
    EXPECT_TRUE(turnsAtWallEnd);
    // Checks the legs and not just the corners, since two corners clear of the wall can still be
    // joined by a line through it.
    for (std::size_t i = 1; i < corners.size(); ++i)
        EXPECT_FALSE(legCrossesFootprint(corners[i - 1], corners[i], wall.center, wall.size)) << "leg " << i;
    // Round the wall's end: at least twice the distance from the ends of the path to it.
    EXPECT_GT(path.length(), 2.0f * std::hypot(8.0f, 5.0f));
}

TEST(NavMeshPath, OpenFloorGivesTheStraightLine) {
    NavTestLevel level({floorBox()});
    NavPath path;
    ASSERT_EQ(level.mesh().findPath({-6, 0, -6}, {7, 0, 4}, path), NavPathStatus::Complete);
    // Just the two ends: the path must not pick up extra corners where it passes from one polygon
    // of the mesh to the next.
    ASSERT_EQ(path.cornerCount(), 2u);
    EXPECT_NEAR(path.length(), std::hypot(13.0f, 10.0f), 0.05f);
}

struct EndpointCase {
    const char* name;
    Vec3 start;
    Vec3 end;
    NavPathStatus status;
};

class NavMeshPathEnds : public ::testing::TestWithParam<EndpointCase> {};

// The second box is an island from x = 35 to 45, 20 m beyond the floor's edge at 15, so a point
// can be on the mesh and still out of reach.
TEST_P(NavMeshPathEnds, AreSnappedNearTheMeshAndRefusedFarFromIt) {
    const EndpointCase& c = GetParam();
    NavTestLevel level({floorBox(), {{40, -0.5f, 0}, {10, 1, 10}}});
    NavPath path;
    // findPath has to clear what the path held before, also when it fails; otherwise this corner
    // would show up in the count for the Invalid cases.
    path.addCorner({9, 9, 9});  // left over from an earlier query
    EXPECT_EQ(level.mesh().findPath(c.start, c.end, path), c.status);
    // The status is returned and also kept in the path, and the two must agree.
    EXPECT_EQ(path.status(), c.status);
    if (c.status == NavPathStatus::Invalid) {
        EXPECT_EQ(path.cornerCount(), 0u);
    } else {
        // Partial paths are held to this as well: they have a start and an end, only not the end
        // asked for.
        ASSERT_GE(path.cornerCount(), 2u);
        EXPECT_NEAR(path.corners().front().y, 0.0f, 0.15f);
    }
}

// The cases lie on both sides of the snapping range: 1.5 m above the floor or 1 m outside its edge
// is still accepted, 20 m above or 100 m away is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshPathEnds,
    ::testing::Values(EndpointCase{"on_floor", {0, 0, 0}, {5, 0, 5}, NavPathStatus::Complete},
                      EndpointCase{"end_a_little_above_floor", {0, 0, 0}, {5, 1.5f, 5}, NavPathStatus::Complete},
                      EndpointCase{"start_a_little_outside_edge", {16, 0, 0}, {5, 0, 5}, NavPathStatus::Complete},
                      EndpointCase{"end_far_off", {0, 0, 0}, {100, 0, 100}, NavPathStatus::Invalid},
                      EndpointCase{"end_high_above", {0, 0, 0}, {0, 20, 0}, NavPathStatus::Invalid},
                      EndpointCase{"start_far_off", {-100, 0, 0}, {5, 0, 5}, NavPathStatus::Invalid},
                      EndpointCase{"end_on_unreachable_island", {0, 0, 0}, {40, 0, 0}, NavPathStatus::Partial}),
    [](const ::testing::TestParamInfo<EndpointCase>& param) { return std::string(param.param.name); });

TEST(NavMeshPath, PartialPathEndsAtTheReachableEdgeNearestTheGoal) {
    NavTestLevel level({floorBox(), {{40, -0.5f, 0}, {10, 1, 10}}});
    NavPath path;
    // The goal is on the island and so on the mesh, which makes the path Partial and not Invalid.
    ASSERT_EQ(level.mesh().findPath({0, 0, 0}, {40, 0, 0}, path), NavPathStatus::Partial);
    const Vec3 last = path.corners().back();
    EXPECT_NEAR(last.x, 15.0f - 0.5f, 0.3f);  // the floor's edge, less the agent radius
    // Start and goal share z = 0, so the nearest reachable point lies on that line too.
    EXPECT_NEAR(last.z, 0.0f, 0.3f);
}

}  // namespace
}  // namespace cb::test
