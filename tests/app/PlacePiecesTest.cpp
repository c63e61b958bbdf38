// The pieces a level's place is built from (content/templates): their walls are solid, so the
// navigation mesh is cut round them and a walker's way goes through the doorways, never through a
// wall, a row of bars or a fence; and every material a piece draws with is one the resources
// define.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameHost.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneAssembly.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavPath.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"

namespace cb {
namespace {

struct Ground {
    GameHostOpening opening;
    NavMesh* mesh = nullptr;
    Scene* scene = nullptr;
};

// A 60 m square of ground holding `pieces` (objects of a scene file), its navigation mesh cut.
void buildOn(Ground& g, const nlohmann::json& pieces) {
    GameHostSettings settings;
    g.opening = GameHost::open(settings);
    ASSERT_TRUE(g.opening.host) << g.opening.contentErrors.str();
    Engine& engine = g.opening.host->engine();
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(nlohmann::json::parse(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"class": "BoxCollider", "size": [60, 1, 60]}, {"class": "NavMeshSurface"}]})"));
    for (const auto& p : pieces) objects.push_back(p);
    ContentErrors errors;
    auto scene =
        g.opening.host->content().buildSceneFrom(engine, {{"objects", objects}}, "pieces.json", "Pieces", 0, errors);
    ASSERT_TRUE(scene) << errors.str();
    SceneAssembly::activateScene(engine, std::move(scene));
    ASSERT_TRUE(NavigationSystem::of(engine).rebuild());
    g.mesh = NavigationSystem::of(engine).mesh();
    g.scene = &engine.scene();
}

TEST(PlacePieces, AWalkersWayGoesThroughTheDoorwayNotTheWall) {
    struct Case {
        const char* what;
        const char* piece;
        Vec3 from, to;
        float gapFrom, gapTo;  // the opening along x the way must pass through, at z = 0
    };
    const Case cases[] = {
        // A 10 x 8 room from (0, 0): its doorway is the last 2 m of the near wall, x 8 to 10.
        {"a room", R"({"template": "Room", "with": {"width": 10, "depth": 8}})", {3, 0, 4}, {3, 0, -6}, 8, 10},
        // 4 m of wall, the 2 m doorway, 4 m more: the opening is x 4 to 6.
        {"a wall with a door",
         R"({"template": "Wall With Door", "with": {"left": 4, "right": 4}, "children": [
             {"template": "Wall Run", "name": "Cap", "position": [0, 0, 0], "rotation": [0, -90, 0],
              "with": {"length": 20}}, {"template": "Wall Run", "name": "Cap 2", "position": [10, 0, 0],
              "rotation": [0, -90, 0], "with": {"length": 20}}]})",
         {1, 0, 5},
         {1, 0, -5},
         4,
         6},
    };
    for (const Case& c : cases) {
        Ground g;
        buildOn(g, nlohmann::json::array({nlohmann::json::parse(c.piece)}));
        ASSERT_NE(g.mesh, nullptr) << c.what;
        NavPath path;
        ASSERT_EQ(g.mesh->findPath(c.from, c.to, path), NavPathStatus::Complete) << c.what;
        bool through = false;
        const auto corners = path.corners();
        for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
            const Vec3 a = corners[i], b = corners[i + 1];
            if ((a.z > 0) == (b.z > 0)) continue;  // this leg does not cross the wall's line
            const float x = a.x + (b.x - a.x) * (0 - a.z) / (b.z - a.z);
            EXPECT_GE(x, c.gapFrom) << c.what << ": the way crosses the wall at x = " << x;
            EXPECT_LE(x, c.gapTo) << c.what << ": the way crosses the wall at x = " << x;
            through = true;
        }
        EXPECT_TRUE(through) << c.what << ": the way never crossed the wall's line";
        EXPECT_GT(path.length(), distance(c.from, c.to) + 1.0f) << c.what << ": the way went straight";
    }
}

TEST(PlacePieces, BarsAndFencesAreWallsToAWalker) {
    // A row of bars and a fence across the ground, each with its ends against a long wall on
    // either side: the far side cannot be reached, only neared.
    for (const char* piece : {R"({"template": "Bars", "position": [-3, 0, 0], "with": {"count": 31}})",
                              R"({"template": "Fence", "position": [-3, 0, 0], "with": {"bays": 2}})"}) {
        Ground g;
        buildOn(g, nlohmann::json::array(
                       {nlohmann::json::parse(piece),
                        nlohmann::json::parse(R"({"template": "Wall Run", "name": "West", "position": [-3, 0, -20],
                            "rotation": [0, -90, 0], "with": {"length": 40}})"),
                        nlohmann::json::parse(R"({"template": "Wall Run", "name": "East", "position": [3, 0, -20],
                            "rotation": [0, -90, 0], "with": {"length": 40}})"),
                        nlohmann::json::parse(R"({"template": "Wall Run", "name": "North", "position": [-3, 0, 20],
                            "with": {"length": 6}})"),
                        nlohmann::json::parse(R"({"template": "Wall Run", "name": "South", "position": [-3, 0, -20],
                            "with": {"length": 6}})")}));
        ASSERT_NE(g.mesh, nullptr) << piece;
        NavPath path;
        const NavPathStatus status = g.mesh->findPath({0, 0, -8}, {0, 0, 8}, path);
        EXPECT_NE(status, NavPathStatus::Complete) << piece << ": a way through, " << path.cornerCount() << " corners";
    }
}

TEST(PlacePieces, EveryPieceIsSolidAndDrawnInADefinedMaterial) {
    // Each piece with its required parameters: its solid parts are box colliders that are no
    // triggers, and every renderer names a material the resources hold. The road alone is flat
    // paint and kerb, crossed by cars and walkers alike.
    const char* pieces[] = {
        R"({"template": "Wall Run", "with": {"length": 5}})",
        R"({"template": "Wall With Door", "with": {"left": 2, "right": 2}})",
        R"({"template": "Room", "with": {"width": 6, "depth": 5}})",
        R"({"template": "Bars", "with": {"count": 5}})",
        R"({"template": "Fence", "with": {"bays": 2}})",
        R"({"template": "Tower"})",
        R"({"template": "Building Block", "with": {"bays": 2}})",
        R"({"template": "Road Piece", "with": {"length": 12, "dashes": 2}})",
        R"({"template": "Pier", "with": {"length": 8}})",
        R"({"template": "Water", "with": {"length": 8, "width": 6}})",
        R"({"template": "Bench"})",
        R"({"template": "Table"})",
        R"({"template": "Crate"})",
        R"({"template": "Lamp Post"})",
        R"({"template": "Bunk"})",
        R"({"template": "Counter"})",
        R"({"template": "Shelf"})",
    };
    for (const char* piece : pieces) {
        Ground g;
        buildOn(g, nlohmann::json::array({nlohmann::json::parse(piece)}));
        ASSERT_NE(g.scene, nullptr) << piece;
        const Resources& resources = g.opening.host->content().resources();
        int solids = 0, drawn = 0;
        g.scene->forEachObject([&](SceneObject& o) {
            if (o.name() == "Ground") return true;
            if (const auto* box = o.getComponent<BoxCollider>(); box && !box->trigger()) ++solids;
            if (const auto* r = o.getComponent<MeshRenderer>()) {
                ++drawn;
                EXPECT_NE(resources.material(r->material().name), nullptr)
                    << piece << ": " << o.path() << " draws in \"" << r->material().name << "\"";
            }
            return true;
        });
        EXPECT_GT(drawn, 0) << piece;
        if (std::string(piece).find("Road Piece") == std::string::npos) {
            EXPECT_GT(solids, 0) << piece << " has nothing solid";
        }
    }
}

}  // namespace
}  // namespace cb
