// The player's follow camera keeps the player in view: behind and above them in the open; in
// front of whatever solid thing comes between (a wall, a fighter); risen above the head when
// boxed in, under the ceiling; always looking at the head, with nothing solid in the way. And the
// camera a person sees through is the one that shows the player.
#include <gtest/gtest.h>

#include <optional>

#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/ViewCamera.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

std::string box(const char* name, Vec3 at, Vec3 size) {
    auto n = [](float v) { return std::to_string(v); };
    return std::string(R"J(,{"name": ")J") + name + R"J(", "position": [)J" + n(at.x) + ", " + n(at.y) + ", " +
           n(at.z) + R"J(], "components": [{"class": "BoxCollider", "size": [)J" + n(size.x) + ", " + n(size.y) + ", " +
           n(size.z) + "]}]}";
}

std::string followScene(const std::string& obstacles) {
    return std::string("[") + kKitFloor + R"J(,
      {"name": "Player", "position": [0, 0, 0], "components": [
        {"class": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2}]},
      {"name": "Eye", "components": [{"class": "Camera"},
        {"class": "PlayerCamera", "target": "/Player", "offset": [0, 2, -4], "lookHeight": 1.5}]})J" +
           obstacles + "]";
}

TEST(FollowCamera, KeepsThePlayerInViewInFrontOfWhatComesBetween) {
    const Vec3 head{0, 1.5f, 0};
    struct Case {
        const char* what;
        std::string obstacles;
        float nearestZ, farthestZ;  // where along the back line the camera may stand
        float lowest, highest;
    };
    const Case cases[] = {
        {"the open", "", -4.01f, -3.99f, 1.99f, 2.01f},
        {"a wall behind", box("Wall", {0, 2, -2.5f}, {10, 4, 0.3f}), -2.35f, -1.0f, 1.5f, 2.01f},
        {"a fighter between", box("Fighter", {0.1f, 1, -2}, {0.6f, 2, 0.6f}), -1.75f, -0.9f, 1.5f, 2.01f},
        {"boxed in against a wall", box("Close Wall", {0, 2, -0.7f}, {10, 4, 0.3f}), -0.01f, 0.01f, 2.4f, 3.6f},
        {"boxed in under a low ceiling",
         box("Close Wall", {0, 2, -0.7f}, {10, 4, 0.3f}) + box("Ceiling", {0, 2.8f, 0}, {10, 0.2f, 10}), -0.01f, 0.01f,
         1.5f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KitScene scene(followScene(c.obstacles));
        scene.run(Seconds{0.1});
        const Transform& eye = scene.object("/Eye")->transform();
        const Vec3 at = eye.position();
        EXPECT_NEAR(at.x, 0.0f, 0.01f);
        EXPECT_GE(at.z, c.nearestZ);
        EXPECT_LE(at.z, c.farthestZ);
        EXPECT_GE(at.y, c.lowest);
        EXPECT_LE(at.y, c.highest);
        const Vec3 toHead = head - at;
        EXPECT_GT(dot(eye.forward(), toHead.normalized()), 0.99f) << "it looks at the head";
        const auto* physics = scene.engine.service<PhysicsSystem>();
        ASSERT_TRUE(physics);
        RaycastOptions options;
        options.ignore = scene.object("/Player")->getComponent<Collider>();
        EXPECT_FALSE(physics->raycast(at, toHead, toHead.length(), options)) << "nothing solid between";
    }
}

// The probe's spring: a wall coming between pulls the camera in within the frame; once the player
// has walked clear of it, the camera eases back out over a fraction of a second instead of snapping.
TEST(FollowCamera, JumpsInAtOnceAndEasesBackOut) {
    KitScene scene(followScene(box("Wall", {0, 2, -2.5f}, {10, 4, 0.3f})));
    scene.run(Seconds{0.1});
    SceneObject& player = *scene.object("/Player");
    const Transform& eye = scene.object("/Eye")->transform();
    const float behindWall = eye.position().z;
    ASSERT_GT(behindWall, -2.36f) << "in front of the wall";
    // Walked clear: the wanted place (4 m back) is free again.
    player.transform().setPosition({0, 0, 4});
    scene.run(Frames{1});
    EXPECT_GT(eye.position().z, 0.5f) << "not snapped back out to z = 0 in one frame";
    float last = eye.position().z;
    bool outward = true;
    for (int i = 0; i < 20; ++i) {
        scene.run(Frames{1});
        outward = outward && eye.position().z <= last + 1e-4f;
        last = eye.position().z;
    }
    EXPECT_TRUE(outward) << "it only ever eases outward";
    scene.run(Seconds{1.5});
    EXPECT_NEAR(eye.position().z, 0.0f, 0.02f) << "back at its distance";
    // Back behind the wall: in at once, within the frame.
    player.transform().setPosition({0, 0, 0});
    scene.run(Frames{1});
    EXPECT_GT(eye.position().z, -2.36f);
}

// The camera a person sees through: the one tagged "MainCamera"; else the vehicle manager's camera
// that is on; else the last perspective camera (a cut scene's shot after the fixed cameras), a
// map's orthographic camera only when nothing else renders.
TEST(ViewCamera, IsTheTaggedOneElseThePlayersElseTheLastPerspectiveOne) {
    const char* overhead = R"J(,{"name": "Overhead", "components": [{"class": "Camera"}]})J";
    const char* map = R"J(,{"name": "Map", "components": [{"class": "Camera", "orthographic": true}]})J";
    const char* shot = R"J(,{"name": "Shot", "components": [{"class": "Camera"}]})J";
    const char* tagged = R"J(,{"name": "Tagged", "tag": "MainCamera", "components": [{"class": "Camera"}]})J";
    const char* player = R"J(,{"name": "Player", "position": [0, 0, 0]},
      {"name": "Follow", "components": [{"class": "Camera"}, {"class": "PlayerCamera", "target": "/Player"}]},
      {"name": "Manager", "components": [{"class": "VehicleManager", "playerCamera": "/Follow"}]})J";
    struct Case {
        std::string objects;
        const char* seen;  // null: none
    };
    const Case cases[] = {
        {std::string(overhead) + player, "Follow"},
        {std::string(overhead) + player + tagged, "Tagged"},
        {std::string(overhead) + map + shot, "Shot"},
        {std::string(map), "Map"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        KitScene scene(std::string("[") + kKitFloor + c.objects + "]");
        scene.run(Frames{1});
        const Camera* seen = viewCamera(scene.engine);
        if (!c.seen) {
            EXPECT_EQ(seen, nullptr);
            continue;
        }
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->object().name(), c.seen);
    }
}

}  // namespace
}  // namespace cb::test
