// The navigation system: which geometry a scene's mesh is cut from, scenes that cannot have one,
// and meshes that go with their scenes.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "tests/platform/nav/NavSceneFixture.h"

namespace cb::test {
namespace {

// Counts lines, not occurrences: a line that holds the text twice still counts once.
std::size_t linesWith(const LogCapture& capture, const std::string& what) {
    return static_cast<std::size_t>(
        std::count_if(capture.lines().begin(), capture.lines().end(),
                      [&](const LogLine& l) { return l.text.find(what) != std::string::npos; }));
}

// --- What counts as walkable geometry ---

struct WallCase {
    const char* name;
    const char* wall;  // the wall object in the scene file
    // True when the guard's path has to bend round the wall, false when the mesh is cut as if the
    // wall were not there.
    bool blocks;
};

// The box and mesh cases describe the same wall, 16 m along x and 1 m thick, in different ways. In
// RotatedAndScaled the x scale of 2 makes 0.5 into 1 and the quarter turn lays the 16 m side along
// x. TriangleMesh spells out the corners in place and has no bottom face. The sphere would cover
// the straight line too, but its collider kind is not cut into the mesh.
const WallCase kWallCases[] = {
    {"SolidBox",
     R"J({"name": "Wall", "position": [0, 1.5, 0], "components": [{"class": "BoxCollider", "size": [16, 3, 1]}]})J",
     true},
    {"RotatedAndScaled", R"J({"name": "Wall", "position": [0, 1.5, 0], "rotation": [0, 90, 0], "scale": [2, 1, 1],
        "components": [{"class": "BoxCollider", "size": [0.5, 3, 16]}]})J",
     true},
    {"TriangleMesh", R"J({"name": "Wall", "components": [{"class": "MeshCollider",
        "vertices": [[-8, 0, -0.5], [8, 0, -0.5], [8, 3, -0.5], [-8, 3, -0.5], [-8, 0, 0.5], [8, 0, 0.5], [8, 3, 0.5], [-8, 3, 0.5]],
        "triangles": [0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5, 3, 7, 6, 3, 6, 2]}]})J",
     true},
    {"Trigger",
     R"J({"name": "Wall", "position": [0, 1.5, 0], "components": [{"class": "BoxCollider", "size": [16, 3, 1], "isTrigger": true}]})J",
     false},
    {"DisabledCollider",
     R"J({"name": "Wall", "position": [0, 1.5, 0], "components": [{"class": "BoxCollider", "size": [16, 3, 1], "enabled": false}]})J",
     false},
    {"InactiveObject",
     R"J({"name": "Wall", "active": false, "position": [0, 1.5, 0], "components": [{"class": "BoxCollider", "size": [16, 3, 1]}]})J",
     false},
    {"UnderABody", R"J({"name": "Cart", "components": [{"class": "Rigidbody", "isKinematic": true}],
        "children": [{"name": "Wall", "position": [0, 1.5, 0], "components": [{"class": "BoxCollider", "size": [16, 3, 1]}]}]})J",
     false},
    {"SphereCollider",
     R"J({"name": "Wall", "position": [0, 1.5, 0], "components": [{"class": "SphereCollider", "radius": 3}]})J", false},
};

class SceneGeometry : public ::testing::TestWithParam<WallCase> {};

TEST_P(SceneGeometry, OnlySolidStillBoxesAndMeshesBlockTheWay) {
    NavSceneFixture s({{"Yard", objects({kFloor, GetParam().wall, guard()})}});
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    // No frame has run since the scene was loaded, so the mesh and the path must both be available
    // straight away.
    ASSERT_TRUE(agent.setDestination(kGoal));
    const std::size_t corners = agent.pathCorners().size();
    // Two corners are the straight line from z = -5 to z = 5. Going round an end of the wall, at x
    // = 8 or x = -8, takes at least one more.
    if (GetParam().blocks) EXPECT_GE(corners, 3u);
    else EXPECT_EQ(corners, 2u);
}

INSTANTIATE_TEST_SUITE_P(Walls, SceneGeometry, ::testing::ValuesIn(kWallCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(NavigationSystem, AnAgentsOwnColliderIsNotPartOfTheMesh) {
    // A walker with a box body stands where it is placed; the mesh must not have a hole there.
    NavSceneFixture s({{"Yard", objects({kFloor, R"J({"name": "Guard", "position": [0, 0, -5],
        "components": [{"class": "NavMeshAgent"}, {"class": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}]})J"})}});
    ASSERT_TRUE(s.load("Yard"));
    NavMeshAgent& agent = *s.agent();
    EXPECT_TRUE(agent.isOnNavMesh());
    // The box would cut a hole at the guard's own feet, and the guard would then be shifted to its
    // edge, over half a metre away. Staying within 5 cm of the start rules that out.
    EXPECT_LT(groundDistance(agent.transform().position(), kStart), 0.05f);
}

TEST(NavigationSystem, ASurfaceGivesTheSettingsAndMayKeepToItsOwnChildren) {
    // The floor is a child of the object with the surface, while the wall and the guard are its
    // siblings. childrenOnly therefore drops the wall from the mesh, but the guard still walks on
    // it.
    NavSceneFixture s({{"Yard", objects({R"J({"name": "Level",
        "components": [{"class": "NavMeshSurface", "agentRadius": 1.0, "childrenOnly": true}],
        "children": [)J" + std::string(kFloor) +
                                             R"J(]})J",
                                         kWall, guard()})}});
    ASSERT_TRUE(s.load("Yard"));
    // Has to stop the test when it fails, since the next line goes through the pointer.
    ASSERT_NE(s.navigation().mesh(), nullptr);
    EXPECT_FLOAT_EQ(s.navigation().mesh()->settings().agentRadius, 1.0f);
    NavMeshAgent& agent = *s.agent();
    ASSERT_TRUE(agent.setDestination(kGoal));
    EXPECT_EQ(agent.pathCorners().size(), 2u);  // the wall is outside the level's root
}

// --- Scenes that cannot have a mesh ---

TEST(NavigationSystem, ASceneWhoseGeometryMakesNoMeshLogsOneLineNamingItAndFramesGoOn) {
    // Nothing to stand on: only a wall-less trigger and the agent.
    LogCapture capture;
    // Created after the capture, so that whatever is logged while the scene loads is counted too.
    NavSceneFixture s(
        {{"Cellar",
          objects(
              {R"J({"name": "Zone", "components": [{"class": "BoxCollider", "size": [30, 1, 30], "isTrigger": true}]})J",
               guard()})}});
    // A scene without a usable mesh still loads; only its navigation is missing.
    ASSERT_TRUE(s.load("Cellar"));
    EXPECT_EQ(s.navigation().mesh(), nullptr);
    EXPECT_EQ(linesWith(capture, "'Cellar'"), 1u);

    NavMeshAgent& agent = *s.agent();
    // With no mesh the agent's calls give plain answers: the destination is refused, the distance
    // left is 0 and the path is empty.
    EXPECT_FALSE(agent.setDestination(kGoal));
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    EXPECT_TRUE(agent.pathCorners().empty());
    // Taken after the calls above, so the comparison covers just the frames that follow: sixty of
    // them must not add a single line.
    const std::size_t lines = capture.lines().size();
    s.run(Seconds{1});
    EXPECT_EQ(s.engine.time().frameCount(), 60u);
    EXPECT_EQ(capture.lines().size(), lines);  // the build failure said it all
    EXPECT_LT(groundDistance(agent.transform().position(), kStart), 1e-4f);
    // The failed attempt counts as a build, so 1 means it was made once and then left alone.
    EXPECT_EQ(s.navigation().buildCount(), 1);  // not tried again every frame
}

TEST(NavigationSystem, ASceneWithoutNavigationIsNotCut) {
    LogCapture capture;
    NavSceneFixture s({{"Menu", objects({R"J({"name": "Panel"})J"})}});
    ASSERT_TRUE(s.load("Menu"));
    s.run(Seconds{0.5});
    // A scene with neither an agent nor a surface does not bring the navigation service into being
    // at all.
    EXPECT_EQ(s.engine.service<NavigationSystem>(), nullptr);
    EXPECT_EQ(linesWith(capture, "navigation"), 0u);
}

// --- Meshes go with their scenes ---

TEST(NavigationSystem, LoadingAgainCutsAFreshMeshAndLeavesNoAgentOfTheOldScene) {
    // Both scenes have a guard, but only Yard has the wall, so the corner count tells which scene
    // the current mesh was cut from.
    NavSceneFixture s(
        {{"Yard", objects({kFloor, kWall, guard()})}, {"Field", objects({kFloor, guard("", {0, 0, -9})})}});
    ASSERT_TRUE(s.load("Yard"));
    ASSERT_TRUE(s.agent()->setDestination(kGoal));
    // Leaves the guard a second into its walk, so that a destination or position carried over the
    // reload would show up below.
    s.run(Seconds{1});
    ASSERT_EQ(s.navigation().buildCount(), 1);

    s.engine.scenes().reloadActiveScene();
    s.run(Seconds{1.0 / 60.0});  // takes effect at the end of the frame
    // The count runs on across scenes: 1 for the first load, 2 for the reload and 3 for Field
    // further down.
    EXPECT_EQ(s.navigation().buildCount(), 2);
    // The system and the crowd each keep a count of agents, and an old guard left behind in either
    // would make it 2.
    EXPECT_EQ(s.navigation().agentCount(), 1u);
    EXPECT_EQ(s.navigation().crowd()->agentCount(), 1u);
    // Looked up again, because the reload replaced the guard with a new object and the earlier one
    // went with its scene.
    NavMeshAgent& fresh = *s.agent();
    EXPECT_FALSE(fresh.hasDestination());
    EXPECT_LT(groundDistance(fresh.transform().position(), kStart), 0.05f);
    ASSERT_TRUE(fresh.setDestination(kGoal));
    EXPECT_GE(fresh.pathCorners().size(), 3u);  // the wall is there again

    ASSERT_TRUE(s.load("Field"));  // no wall in this one
    EXPECT_EQ(s.navigation().buildCount(), 3);
    EXPECT_EQ(s.navigation().crowd()->agentCount(), 1u);
    ASSERT_TRUE(s.agent()->setDestination(kGoal));
    EXPECT_EQ(s.agent()->pathCorners().size(), 2u);
    // Field's guard starts at z = -9, so it has 14 m to cover within the 10 seconds.
    EXPECT_TRUE(s.runUntilArrived(*s.agent(), 10));
}

TEST(NavigationSystem, AnAgentAddedByCodeToASceneWithoutOneGetsTheSceneCut) {
    NavSceneFixture s({{"Yard", objects({kFloor, kWall})}});
    ASSERT_TRUE(s.load("Yard"));
    // Floor and wall colliders alone do not start navigation; it takes an agent, which is added
    // next.
    EXPECT_EQ(s.engine.service<NavigationSystem>(), nullptr);

    SceneObject& walker = s.engine.createObject("Walker");
    // Placed before the component is added, so the agent finds itself at the start point from the
    // outset.
    walker.transform().setPosition(kStart);
    NavMeshAgent& agent = walker.addComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.setDestination(kGoal));  // cut on demand
    EXPECT_GE(agent.pathCorners().size(), 3u);
    EXPECT_TRUE(s.runUntilArrived(agent, 20));
    // The mesh cut on demand is kept: the frames of the walk did not cut the scene a second time.
    EXPECT_EQ(s.navigation().buildCount(), 1);
}

}  // namespace
}  // namespace cb::test
