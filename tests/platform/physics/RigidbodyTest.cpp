// Rigidbody components: bodies move their objects, kinematic switching, forces and velocity,
// colliders carried by their objects' transforms, ignored pairs.

#include "tests/platform/physics/PhysicsSceneContext.h"

#include "platform/core/Log.h"

#include <cmath>

namespace cb::test {
namespace {

TEST(Rigidbody, ADynamicBodyFallingMovesItsObjectAndWhatHangsBelowIt) {
    PhysicsScene s;
    s.floor();
    SceneObject& ball = s.make("Ball", {0, 5, 0});
    s.sphere(ball, 0.5f);
    s.body(ball);
    // Starts 1 m above the ball as its child, so it has to stay 1 m above it for the whole fall.
    SceneObject& label = s.make("Label", {0, 6, 0}, &ball);
    s.start();

    s.run(Frames{25});  // half a second: about 1.2 m down
    const float y = ball.transform().position().y;
    // 9.81 * 0.25 / 2 is about 1.23, so the ball is expected near 3.77. The tolerance covers the
    // difference between stepwise integration and the exact formula.
    EXPECT_NEAR(y, 5.0f - 0.5f * 9.81f * 0.25f, 0.15f);
    EXPECT_NEAR(label.transform().position().y, y + 1.0f, 1e-4f) << "a child keeps its place on the body";
    EXPECT_LT(ball.getComponent<Rigidbody>()->velocity().y, -4.0f);

    // The 4.5 m to the floor take about 0.96 s in all; three more seconds leave ample time to
    // settle.
    s.run(Frames{150});
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f) << "comes to rest on the floor";
    EXPECT_NEAR(ball.getComponent<Rigidbody>()->velocity().length(), 0.0f, 0.05f);
}

TEST(Rigidbody, SwitchingKinematicHoldsTheBodyAndSwitchingBackDropsItFromRest) {
    PhysicsScene s;
    s.floor();
    SceneObject& crate = s.make("Crate", {0, 10, 0});
    s.box(crate, {1, 1, 1});
    Rigidbody& body = s.body(crate);
    s.start();
    s.run(Frames{20});
    // After 0.4 s of falling the speed is about 3.9 m/s. The body must really be moving here, or
    // starting from rest later on would prove nothing.
    ASSERT_LT(body.velocity().y, -3.0f);

    body.setKinematic(true);
    EXPECT_TRUE(body.isKinematic());
    const Vec3 held = crate.transform().position();
    s.run(Frames{30});
    // Exact equality: while kinematic, the body must not write even a tiny change back to the
    // transform.
    EXPECT_EQ(crate.transform().position(), held) << "gravity no longer moves it";
    body.addForce({0, 1000, 0});               // nothing on a kinematic body
    crate.transform().setPosition({3, 8, 0});  // now its transform moves it
    // The frame carries the new transform over to the collider, which the ray below then finds
    // with its top face at 8 + 0.5.
    s.run(Frames{1});
    EXPECT_EQ(crate.transform().position(), (Vec3{3, 8, 0}));
    auto hit = s.physics().raycast({3, 20, 0}, {0, -1, 0}, 30);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 8.5f, 1e-3f);

    body.setKinematic(false);
    // Neither the speed from before the switch nor the jump made through the transform may be left
    // as velocity.
    EXPECT_NEAR(body.velocity().length(), 0.0f, 1e-5f) << "starts at rest";
    s.run(Frames{10});
    // 0.2 s of free fall covers about 0.2 m, twice what is asked for.
    EXPECT_LT(crate.transform().position().y, 8.0f - 0.1f);
    // A sideways speed taken from the earlier jump in x would show up here.
    EXPECT_NEAR(crate.transform().position().x, 3.0f, 1e-3f);
}

// There is no floor in this scene, so no friction or contact disturbs the motion along z while the
// puck falls.
TEST(Rigidbody, AnImpulseChangesTheVelocityByItOverTheMassAndTheVelocityMovesTheObject) {
    PhysicsScene s;
    SceneObject& puck = s.make("Puck", {0, 0, 0});
    s.sphere(puck, 0.5f);
    Rigidbody& body = s.body(puck);
    s.start();
    // The velocity expected from the impulse is worked out for 1 kg, so the default mass is pinned
    // down first.
    ASSERT_EQ(body.mass(), 1.0f);
    body.addImpulse({4, 0, 0});
    EXPECT_NEAR(body.velocity().x, 4.0f, 1e-4f) << "1 kg: 4 N·s gives 4 m/s";
    // Replaces the velocity rather than adding to it: the 4 m/s along x are gone, which is why x
    // is still 0 after a second.
    body.setVelocity({0, 0, 2});
    EXPECT_EQ(body.velocity(), (Vec3{0, 0, 2}));
    s.run(Frames{50});  // one second, falling meanwhile
    EXPECT_NEAR(puck.transform().position().z, 2.0f, 0.05f);
    EXPECT_NEAR(puck.transform().position().x, 0.0f, 1e-4f);
    EXPECT_LT(puck.transform().position().y, -4.0f);
}

// The door has no collider itself; only its child has one. Moving and scaling the parent therefore
// tests that the collider follows the world transform and not just its own object's.
TEST(Rigidbody, AColliderOnAnObjectMovedByScriptIsCarriedWithItWithoutABody) {
    PhysicsScene s;
    SceneObject& door = s.make("Door", {0, 0, 0});
    SceneObject& leaf = s.make("Leaf", {0, 1, 0}, &door);
    BoxCollider& leafCollider = s.box(leaf, {2, 2, 0.2f});
    s.start();
    s.run(Frames{1});
    EXPECT_EQ(leafCollider.attachedRigidbody(), nullptr);
    ASSERT_TRUE(s.physics().raycast({0, 1, -5}, {0, 0, 1}, 10));

    door.transform().setPosition({10, 0, 0});
    door.transform().setLocalScale({1, 1, 4});  // the leaf grows with its parent
    // One frame is enough for the collider to take over both the move and the scale.
    s.run(Frames{1});
    EXPECT_FALSE(s.physics().raycast({0, 1, -5}, {0, 0, 1}, 10)) << "no longer where it was";
    auto hit = s.physics().raycast({10, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &leafCollider);
    EXPECT_NEAR(hit->point.z, -0.4f, 1e-3f) << "0.2 m thick, times 4";
    EXPECT_NEAR(leafCollider.boundsCentre().x, 10.0f, 1e-5f);
}

TEST(Rigidbody, AColliderBelowABodyFollowsItAndNamesItAsItsBody) {
    PhysicsScene s;
    SceneObject& car = s.make("Car", {0, 3, 0});
    BoxCollider& hull = s.box(car, {2, 1, 4});
    Rigidbody& body = s.body(car);
    SceneObject& handle = s.make("Handle", {1.5f, 3, 0}, &car);
    // A sphere of radius 0.5 at x = 1.5 reaches from 1 to 2, while the hull ends at x = 1. The ray
    // at x = 1.5 can therefore meet the handle without meeting the hull.
    SphereCollider& handleTrigger = s.sphere(handle, 0.5f, true);
    s.floor();
    s.start();
    s.run(Frames{100});
    EXPECT_EQ(hull.attachedRigidbody(), &body);
    // The handle has no Rigidbody of its own; the one found is its parent's.
    EXPECT_EQ(handleTrigger.attachedRigidbody(), &body);
    // With two colliders below the body, the solid one on the body's own object is the body's
    // collider.
    EXPECT_EQ(body.bodyCollider(), &hull);
    EXPECT_NEAR(car.transform().position().y, 0.5f, 0.03f);
    auto hit = s.physics().raycast({1.5f, 10, 0}, {0, -1, 0}, 20, {.hitTriggers = true});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &handleTrigger);
    EXPECT_NEAR(hit->point.y, 0.5f + 0.5f, 0.05f) << "the handle came down with the car";
}

TEST(Rigidbody, AnIgnoredPairPassesThroughAndTheIgnoreCanBeLifted) {
    PhysicsScene s;
    SceneObject& floor = s.floor();
    SceneObject& ghost = s.make("Ghost", {0, 2, 0});
    BoxCollider& ghostCollider = s.box(ghost, {1, 1, 1});
    s.body(ghost);
    s.recorder(ghost);
    SceneObject& volume = s.make("Volume", {0, -3, 0});
    BoxCollider& volumeCollider = s.box(volume, {2, 1, 2}, true);
    s.start();
    BoxCollider& floorCollider = *floor.getComponent<BoxCollider>();
    // Both pairs are ignored before the first frame, so the ghost has not yet touched either of
    // them.
    s.physics().ignoreCollision(ghostCollider, floorCollider);
    s.physics().ignoreCollision(ghostCollider, volumeCollider);
    EXPECT_TRUE(s.physics().isIgnoringCollision(floorCollider, ghostCollider));
    s.run(Frames{80});
    EXPECT_LT(ghost.transform().position().y, -4.0f) << "fell through the floor and the volume";
    // Neither the solid floor nor the trigger volume may have called a hook, so the rule covers
    // collisions and trigger events alike.
    EXPECT_TRUE(s.hooksOf("Ghost").empty());

    // Lifted, the pair meets again: a fresh ghost from above lands on the floor.
    s.physics().ignoreCollision(ghostCollider, floorCollider, false);
    ghost.transform().setPosition({0, 2, 0});
    // After 1.6 s of falling the ghost has nearly 16 m/s, about 0.3 m per step. Moving the
    // transform does not take that away, so it is cleared to get a normal landing.
    ghost.getComponent<Rigidbody>()->setVelocity({});
    s.run(Frames{100});
    EXPECT_NEAR(ghost.transform().position().y, 0.5f, 0.03f);
    // The first landing after the rule is lifted is the only hook in the whole test.
    EXPECT_EQ(s.hooksOf("Ghost"), (std::vector<std::string>{"collide(Floor)"}));
}

TEST(Rigidbody, ARigidbodyAddedAtRunTimeTakesOverItsObjectsCollider) {
    PhysicsScene s;
    s.floor();
    SceneObject& rock = s.make("Rock", {0, 4, 0});
    BoxCollider& rockCollider = s.box(rock, {1, 1, 1});
    s.start();
    s.run(Frames{10});
    EXPECT_EQ(rock.transform().position().y, 4.0f) << "static until it has a body";
    Rigidbody& body = rock.addComponent<Rigidbody>();
    // Checked before the next frame runs: adding the component attaches the existing collider at
    // once.
    EXPECT_EQ(rockCollider.attachedRigidbody(), &body);
    s.run(Frames{100});
    EXPECT_NEAR(rock.transform().position().y, 0.5f, 0.03f);

    // Switched off, the body is gone and the rock is static where it lies.
    body.setEnabled(false);
    // Switching off detaches at once as well, and the component itself can still be called, as the
    // logged impulse below shows.
    EXPECT_EQ(rockCollider.attachedRigidbody(), nullptr);
    LogCapture capture;
    body.addImpulse({0, 10, 0});
    EXPECT_TRUE(capture.contains("Rigidbody on /Rock: addImpulse without a collider"));
    // No longer carried by a body, the rock must neither drop nor rise from the impulse.
    s.run(Frames{10});
    EXPECT_NEAR(rock.transform().position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace cb::test
