// Colliders, bodies, contacts, ignored pairs, ray casts and refused input of the physics world.

#include "tests/platform/physics/PhysicsTestContext.h"

#include "platform/core/Log.h"

#include <array>
#include <string>

namespace cb::test {
namespace {

TEST(PhysicsWorld, RemovedIdReadsInvalidAndItsSlotGetsANewGeneration) {
    PhysicsWorld world;
    ColliderId first = world.createCollider("First", ColliderDef{});
    ASSERT_TRUE(world.isValid(first));
    world.removeCollider(first);
    EXPECT_FALSE(world.isValid(first));
    ColliderId second = world.createCollider("Second", ColliderDef{});
    // The freed slot is used again at once, so the index alone cannot tell the two colliders
    // apart; the ids must still differ, or the old handle would reach the new collider.
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(world.isValid(first));
    EXPECT_EQ(world.name(second), "Second");
    EXPECT_EQ(world.colliderCount(), 1u);
    EXPECT_FALSE(world.isValid(ColliderId{}));
}

TEST(PhysicsWorld, UseOfARemovedIdLogsAndChangesNothing) {
    PhysicsWorld world;
    ColliderId id = world.createCollider("Door", ColliderDef{});
    world.removeCollider(id);
    // Starts after the removal, so the count below covers only the two calls on the dead id.
    LogCapture capture;
    world.setPose(id, {1, 2, 3}, Quat::identity());
    world.addImpulse(id, {0, 1, 0});
    EXPECT_EQ(capture.count("does not exist"), 2u);
    EXPECT_EQ(world.userValue(id), 0u);
}

// One refused definition: the shape and scale to try, and in says a fragment the log line must
// contain.
struct RefusedShape {
    const char* name;
    ColliderShape shape;
    Vec3 scale;
    const char* says;
};

class RefusedShapes : public ::testing::TestWithParam<RefusedShape> {};

TEST_P(RefusedShapes, AreNotCreatedAndTheLogNamesTheOwner) {
    static const std::array<Vec3, 3> vertices{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}};
    static const std::array<std::uint32_t, 3> pastTheEnd{0, 1, 3};
    static const std::array<std::uint32_t, 2> notATriangle{0, 1};
    ColliderShape shape = GetParam().shape;
    // The table holds empty mesh shapes, and their data is filled in here by case name. Renaming
    // MeshIndexPastTheEnd would silently hand it the other index list. With three vertices the
    // valid indices are 0 to 2, so the 3 is one too far; the other list has two indices, which is
    // no multiple of three.
    if (auto* mesh = std::get_if<MeshShape>(&shape)) {
        mesh->vertices = vertices;
        mesh->indices = std::string_view(GetParam().name) == "MeshIndexPastTheEnd"
                            ? std::span<const std::uint32_t>(pastTheEnd)
                            : std::span<const std::uint32_t>(notATriangle);
    }
    PhysicsWorld world;
    LogCapture capture;
    ColliderDef def;
    def.shape = shape;
    def.scale = GetParam().scale;
    ColliderId id = world.createCollider("Gate_07", def);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(world.colliderCount(), 0u);
    // Exactly one line per refusal. It is an ASSERT because the checks below read the first line.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(capture.contains("\"Gate_07\"")) << capture.lines()[0].text;
    EXPECT_TRUE(capture.contains(GetParam().says)) << capture.lines()[0].text;
    EXPECT_TRUE(capture.contains("not created")) << capture.lines()[0].text;
    world.step(kStep);  // the game goes on
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RefusedShapes,
    ::testing::Values(RefusedShape{"BoxZeroWidth", BoxShape{{}, {0, 1, 1}}, Vec3::one(), "box size"},
                      RefusedShape{"BoxNegativeHeight", BoxShape{{}, {1, -2, 1}}, Vec3::one(), "box size"},
                      RefusedShape{"BoxFlattenedByScale", BoxShape{}, {1, 0, 1}, "box size"},
                      RefusedShape{"SphereZeroRadius", SphereShape{{}, 0.0f}, Vec3::one(), "sphere radius"},
                      RefusedShape{"CapsuleNegativeHeight", CapsuleShape{{}, 0.5f, -1.0f}, Vec3::one(), "capsule"},
                      RefusedShape{"CapsuleZeroRadius", CapsuleShape{{}, 0.0f, 2.0f}, Vec3::one(), "capsule"},
                      RefusedShape{"MeshNotWholeTriangles", MeshShape{}, Vec3::one(), "not whole triangles"},
                      RefusedShape{"MeshIndexPastTheEnd", MeshShape{}, Vec3::one(), "past its"}),
    caseName<RefusedShape>);

// A refused body must leave the collider as it was. The crate hangs 3 m up with nothing under it,
// so if it had become dynamic it would drop about 1.2 m in the half second simulated.
TEST(PhysicsWorld, BodyWithoutPositiveMassIsRefusedAndTheColliderStaysStatic) {
    PhysicsTestContext c;
    c.floor();
    ColliderDef def;
    def.position = {0, 3, 0};
    ColliderId crate = c.world.createCollider("Crate_2", def);
    LogCapture capture;
    BodyDef body;
    body.mass = 0.0f;
    EXPECT_FALSE(c.world.addBody(crate, body));
    EXPECT_TRUE(capture.contains("\"Crate_2\": body mass 0"));
    EXPECT_FALSE(c.world.hasBody(crate));
    c.simulate(0.5f);
    EXPECT_FLOAT_EQ(c.world.position(crate).y, 3.0f);
}

TEST(PhysicsWorld, BoxDroppedOnTheFloorCollidesOnceWithPointsOnTheFloor) {
    PhysicsTestContext c;
    ColliderId floor = c.floor();
    ColliderId crate = c.body("Crate", BoxShape{{}, {1, 1, 1}}, {0, 2, 0});
    c.simulate(3.0f);
    // Stops the test on a wrong count, since the first entry is read next.
    ASSERT_EQ(c.collisions.size(), 1u) << "a resting contact is one collision, not one per step";
    const WorldCollisionEvent& hit = c.collisions[0];
    EXPECT_EQ(hit.a, floor);
    EXPECT_EQ(hit.b, crate);
    ASSERT_EQ(hit.contacts().size(), 4u) << "a box landing flat touches with its four corners";
    for (const ContactPoint& p : hit.contacts()) {
        // The contact point is taken as midway between the two surfaces, so the allowed offset
        // grows with the overlap: 0.1 m deep allows 0.051 m.
        EXPECT_NEAR(p.point.y, 0.0f, -p.separation / 2 + 1e-3f) << "between the floor's top and the crate's bottom";
        // Half the crate's 1 m width plus a centimetre of slack.
        EXPECT_NEAR(p.point.x, 0.0f, 0.51f);
        EXPECT_NEAR(p.point.z, 0.0f, 0.51f);
        // From b (the crate) towards a (the floor): down.
        EXPECT_NEAR(p.normal.y, -1.0f, 1e-3f);
        EXPECT_LE(p.separation, 0.02f);
        // The crate falls 1.5 m and lands at about 5.4 m/s, which is 0.11 m in one 0.02 s step, so
        // first contact can be that deep.
        EXPECT_GT(p.separation, -0.15f) << "no deeper than one step of the fall";
    }
    EXPECT_NEAR(c.world.position(crate).y, 0.5f, 0.02f);
}

// The product 1.0 * 0.9 keeps 90 % of the speed. The ball's underside falls 1.75 m and touches
// after about 0.6 s, then needs about 1.08 s to go up and come back, so the second contact at
// about 1.7 s fits in the 2 s run.
TEST(PhysicsWorld, ContactStartingAgainAfterABounceIsANewCollision) {
    PhysicsTestContext c;
    // Bullet multiplies the two restitutions: both bouncy.
    ColliderDef floorDef;
    floorDef.shape = BoxShape{{}, {10, 1, 10}};
    floorDef.position = {0, -0.5f, 0};
    floorDef.restitution = 1.0f;
    ColliderId floor = c.world.createCollider("Floor", floorDef);
    ColliderDef ballDef;
    ballDef.shape = SphereShape{{}, 0.25f};
    ballDef.position = {0, 2, 0};
    ballDef.restitution = 0.9f;
    ColliderId ball = c.world.createCollider("Ball", ballDef);
    c.world.addBody(ball, BodyDef{});
    c.simulate(2.0f);
    EXPECT_GE(c.collisionCount(floor, ball), 2);
}

TEST(PhysicsWorld, KinematicBodyHoldsStillAndFallsWhenSwitchedBack) {
    PhysicsTestContext c;
    c.floor();
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 5, 0});
    c.world.setKinematic(crate, true);
    EXPECT_TRUE(c.world.isKinematic(crate));
    c.simulate(1.0f);
    EXPECT_FLOAT_EQ(c.world.position(crate).y, 5.0f);
    // If the force were stored and released on the switch back, 1000 N over one step would throw
    // the 1 kg crate up at 20 m/s and the free fall check below would fail.
    c.world.addForce(crate, {0, 1000, 0});  // no effect on a kinematic body
    c.step();
    EXPECT_FLOAT_EQ(c.world.position(crate).y, 5.0f);

    c.world.setKinematic(crate, false);
    c.simulate(0.5f);
    // Free fall from rest: 9.81 * 0.5² / 2 = 1.23 m.
    EXPECT_NEAR(c.world.position(crate).y, 5.0f - 1.23f, 0.1f);
    // The whole 4.5 m drop takes just under a second, so the crate has time to settle with its
    // centre half its height above the floor.
    c.simulate(2.0f);
    EXPECT_NEAR(c.world.position(crate).y, 0.5f, 0.05f);
}

TEST(PhysicsWorld, KinematicBodyMovedIntoADynamicOnePushesIt) {
    PhysicsTestContext c;
    c.floor();
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 0.5f, 0});
    ColliderId pusher = c.body("Pusher", BoxShape{{}, {1, 2, 2}}, {-3, 1, 0}, true);
    // The pusher advances 0.05 m a step and its last x is -3 + 0.05 * 49 = -0.55, which puts its
    // front face at -0.05. The crate's near face starts at -0.5, so its centre has to end at about
    // 0.45 or beyond; 0.3 leaves room for some overlap.
    for (int i = 0; i < 50; ++i) {
        c.world.setPose(pusher, {-3.0f + 0.05f * static_cast<float>(i), 1, 0}, Quat::identity());
        c.step();
    }
    EXPECT_GT(c.world.position(crate).x, 0.3f);
    // The push is one unbroken contact; a crate that came loose and was caught again would count
    // twice.
    EXPECT_EQ(c.collisionCount(crate, pusher), 1);
}

TEST(PhysicsWorld, ForcesAndImpulsesMoveADynamicBody) {
    PhysicsTestContext c;
    // Without gravity or a floor, the velocities come only from the calls under test.
    c.world.setGravity({});
    ColliderId a = c.body("A", SphereShape{}, {0, 0, 0});
    ColliderId b = c.body("B", SphereShape{}, {10, 0, 0});
    c.world.addImpulse(a, {2, 0, 0});  // 1 kg: 2 m/s at once
    EXPECT_NEAR(c.world.linearVelocity(a).x, 2.0f, 1e-5f);
    c.world.addForce(b, {50, 0, 0});  // for one step: 50 N * 0.02 s / 1 kg = 1 m/s
    c.step();
    // The second step has no force of its own: a force that was kept would bring the speed to 2
    // m/s.
    c.step();
    EXPECT_NEAR(c.world.linearVelocity(b).x, 1.0f, 1e-4f) << "a force lasts one step";
    c.world.setAngularVelocity(b, {0, 3, 0});
    EXPECT_NEAR(c.world.angularVelocity(b).y, 3.0f, 1e-5f);
}

TEST(PhysicsWorld, SleepingBodyWakesForAnImpulse) {
    PhysicsTestContext c;
    c.floor();
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 0.5f, 0});
    c.simulate(4.0f);
    // The precondition of the test: a crate still awake would make the impulse prove nothing about
    // waking.
    ASSERT_TRUE(c.world.movedBodies().empty()) << "asleep by now";
    c.world.addImpulse(crate, {0, 5, 0});
    c.step();
    ASSERT_EQ(c.world.movedBodies().size(), 1u);
    // At 5 m/s one step lifts the 1 kg crate by about 0.1 m, from 0.5 to nearly 0.6.
    EXPECT_GT(c.world.position(crate).y, 0.55f);
}

// Checks that the reported pose is the owner's and not the box's centre. The shape's offset is
// scaled along with its size, so the two lie 2 m apart here.
TEST(PhysicsWorld, MovedBodiesGiveTheOwnerPoseWithTheCentreAndScaleApplied) {
    PhysicsTestContext c;
    c.floor();
    ColliderDef def;
    def.shape = BoxShape{{0, 1, 0}, {1, 1, 1}};  // the box sits 1 m above its owner's origin
    def.scale = {2, 2, 2};                       // ...so 2 m, and it is 2 m tall
    def.position = {0, 3, 0};
    def.userValue = 77;
    ColliderId crate = c.world.createCollider("Crate", def);
    c.world.addBody(crate, BodyDef{});
    ColliderId wall = c.staticBox("Wall", {5, 1, 0}, {1, 2, 1});
    c.simulate(2.0f);
    // Box bottom on the floor: box centre at 1, owner 2 m below it.
    EXPECT_NEAR(c.world.position(crate).y, -1.0f, 0.03f);
    // A small sideways push, so that the crate is moving in the step whose list is read.
    c.world.addImpulse(crate, {0.5f, 0, 0});
    c.step();
    const auto moved = c.world.movedBodies();
    ASSERT_EQ(moved.size(), 1u) << "only the dynamic body, never the static wall";
    EXPECT_EQ(moved[0].collider, crate);
    EXPECT_EQ(moved[0].userValue, 77u);
    EXPECT_EQ(moved[0].position, c.world.position(crate));
    EXPECT_NE(moved[0].collider, wall);
}

TEST(PhysicsWorld, SetScaleResizesAndRefusesAFlatScale) {
    PhysicsTestContext c;
    c.floor();
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 3, 0});
    // The 1 m box becomes 3 m tall, so it rests with its centre at 1.5 instead of 0.5.
    c.world.setScale(crate, {1, 3, 1});
    c.simulate(2.0f);
    EXPECT_NEAR(c.world.position(crate).y, 1.5f, 0.03f);
    LogCapture capture;
    c.world.setScale(crate, {1, 0, 1});
    EXPECT_TRUE(capture.contains("\"Crate\""));
    EXPECT_TRUE(capture.contains("the scale stays"));
    // Runs on after the refusal to show that the old size still carries the crate: a flattened box
    // would sink.
    c.simulate(0.5f);
    EXPECT_NEAR(c.world.position(crate).y, 1.5f, 0.03f);
}

struct IgnoreCase {
    const char* name;
    // Zero runs no steps at all, so the crate is still 0.1 m above the floor when the pair is
    // ignored.
    float settleFirst;  // seconds on the floor before the pair is ignored
};

class IgnoredPair : public ::testing::TestWithParam<IgnoreCase> {};

// The same pair is ignored at three moments. In the air no contact exists yet, at rest an existing
// contact has to be let go, and asleep the crate also has to wake, or it would stay at 0.5 for
// good.
TEST_P(IgnoredPair, PassesThrough) {
    PhysicsTestContext c;
    ColliderId floor = c.floor();
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 0.6f, 0});
    ColliderId other = c.body("Other", BoxShape{}, {3, 0.6f, 0});
    c.world.setIgnoreCollision(crate, other);  // unrelated pair, must not matter
    c.simulate(GetParam().settleFirst);
    c.world.setIgnoreCollision(crate, floor);
    // Asked in the opposite order to the call above, because the pair has no direction.
    EXPECT_TRUE(c.world.isIgnoringCollision(floor, crate));
    c.simulate(1.0f);
    EXPECT_LT(c.world.position(crate).y, -1.0f);
    // The other crate shares the floor and appears in an ignored pair too, yet must still be
    // carried.
    EXPECT_NEAR(c.world.position(other).y, 0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Physics, IgnoredPair,
                         ::testing::Values(IgnoreCase{"BeforeContact", 0.0f}, IgnoreCase{"WhileResting", 1.0f},
                                           IgnoreCase{"WhileAsleep", 4.0f}),
                         caseName<IgnoreCase>);

TEST(PhysicsWorld, IgnoredPairSurvivesABodyBeingAddedAndDiesWithTheCollider) {
    PhysicsTestContext c;
    ColliderId floor = c.floor();
    ColliderDef def;
    def.position = {0, 2, 0};
    ColliderId crate = c.world.createCollider("Crate", def);
    c.world.setIgnoreCollision(crate, floor);
    c.world.addBody(crate, BodyDef{});  // replaces the Bullet object underneath
    c.simulate(1.5f);
    EXPECT_LT(c.world.position(crate).y, -1.0f);

    c.world.removeCollider(crate);
    ColliderId next = c.body("Next", BoxShape{}, {0, 2, 0});
    // A new collider can take over the freed slot, so an ignore entry left behind would let this
    // crate fall through the floor as well.
    EXPECT_FALSE(c.world.isIgnoringCollision(floor, next));
    c.simulate(2.0f);
    EXPECT_NEAR(c.world.position(next).y, 0.5f, 0.03f);
}

// Four 1 m boxes along the x axis, seen from the origin: a trigger with its front face at 1.5,
// then solids with front faces at 4.5, 9.5 and 14.5. The solids' user values equal their x, which
// makes a wrong hit easy to recognise.
class RayScene : public ::testing::Test {
protected:
    RayScene() {
        ColliderDef def;
        def.userValue = 5;
        def.position = {5, 0, 0};
        near = c.world.createCollider("Near", def);
        def.userValue = 10;
        def.position = {10, 0, 0};
        middle = c.world.createCollider("Middle", def);
        def.userValue = 15;
        def.position = {15, 0, 0};
        far = c.world.createCollider("Far", def);
        volume = c.staticBox("Volume", {2, 0, 0}, {1, 1, 1}, true);
    }
    PhysicsTestContext c;
    ColliderId near, middle, far, volume;
};

TEST_F(RayScene, ClosestHitIsTheNearestSolid) {
    // The direction is 3 long on purpose: the distance must come back in metres, 4.5, and not as
    // 1.5 multiples of the direction. The trigger in front is passed over by default.
    auto hit = c.world.raycast({0, 0, 0}, {3, 0, 0}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, near);
    EXPECT_EQ(hit->userValue, 5u);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
}

TEST_F(RayScene, OptionsAndLimitsChangeWhatIsHit) {
    WorldRayOptions triggers;
    triggers.hitTriggers = true;
    EXPECT_EQ(c.world.raycast({0, 0, 0}, {1, 0, 0}, 100.0f, triggers)->collider, volume);
    WorldRayOptions skipNear;
    skipNear.ignore = near;
    EXPECT_EQ(c.world.raycast({0, 0, 0}, {1, 0, 0}, 100.0f, skipNear)->collider, middle);
    // Stays disabled for the rest of the test, which is why the 9 m ray below finds nothing: the
    // near box no longer counts and the middle one begins at 9.5.
    c.world.setEnabled(near, false);
    EXPECT_EQ(c.world.raycast({0, 0, 0}, {1, 0, 0}, 100.0f)->collider, middle);
    EXPECT_FALSE(c.world.raycast({0, 0, 0}, {1, 0, 0}, 9.0f).has_value()) << "short of the middle box";
    // Everything lies on the positive side, so a ray the other way must not report what is behind
    // it.
    EXPECT_FALSE(c.world.raycast({0, 0, 0}, {-1, 0, 0}, 100.0f).has_value());
    LogCapture capture;
    EXPECT_FALSE(c.world.raycast({0, 0, 0}, {0, 0, 0}, 100.0f).has_value());
    EXPECT_TRUE(capture.contains("zero direction"));
}

TEST_F(RayScene, AllHitsComeNearestFirstOncePerCollider) {
    std::vector<WorldRayHit> hits;
    WorldRayOptions triggers;
    triggers.hitTriggers = true;
    // Twelve metres reach the trigger, the near box and the middle box, but not the far one at
    // 14.5.
    ASSERT_EQ(c.world.raycastAll({0, 0, 0}, {1, 0, 0}, 12.0f, hits, triggers), 3u);
    EXPECT_EQ(hits[0].collider, volume);
    EXPECT_EQ(hits[1].collider, near);
    EXPECT_EQ(hits[2].collider, middle);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    // The same vector is passed again and must be refilled, not appended to; otherwise the third
    // entry would still be the middle box and not the far one.
    EXPECT_EQ(c.world.raycastAll({0, 0, 0}, {1, 0, 0}, 100.0f, hits), 3u) << "without the trigger";
    EXPECT_EQ(hits[2].collider, far);
}

TEST(PhysicsWorld, MeshFloorCarriesBodiesAndStopsRays) {
    PhysicsTestContext c;
    // Two triangles making a 20 m square at y = 0, wound to face up.
    const std::array<Vec3, 4> vertices{Vec3{-10, 0, -10}, Vec3{10, 0, -10}, Vec3{10, 0, 10}, Vec3{-10, 0, 10}};
    // Both triangles share the diagonal from corner 0 to corner 2. For the first, (v2 - v0) x (v1
    // - v0) points along +y, so it faces up; swapping two indices would turn it over.
    const std::array<std::uint32_t, 6> indices{0, 2, 1, 0, 3, 2};
    ColliderDef def;
    def.shape = MeshShape{vertices, indices};
    ColliderId ground = c.world.createCollider("Ground", def);
    ASSERT_TRUE(c.world.isValid(ground));
    // With x equal to z the ball lands right on the shared diagonal, and the ray below strikes it
    // too. Touching both triangles must still count as one collision, and the seam must not let
    // either through.
    ColliderId ball = c.body("Ball", SphereShape{{}, 0.5f}, {1, 3, 1});
    c.simulate(2.0f);
    EXPECT_NEAR(c.world.position(ball).y, 0.5f, 0.03f);
    EXPECT_EQ(c.collisionCount(ground, ball), 1);
    auto hit = c.world.raycast({-5, 5, -5}, {0, -1, 0}, 10.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, ground);
    EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(c.world.addBody(ground, BodyDef{})) << "a mesh never carries a dynamic body";
}

}  // namespace
}  // namespace cb::test
