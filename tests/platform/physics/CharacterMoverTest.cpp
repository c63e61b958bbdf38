// The character mover: on the ground, out of walls, up low ledges, and seen by triggers.

#include "platform/physics/CharacterMover.h"

#include "tests/platform/physics/PhysicsTestContext.h"

#include "platform/core/Log.h"

#include <string>

namespace cb::test {
namespace {

// Feet at the owner's position: a 2 m capsule whose centre is 1 m up.
CharacterMover::Settings walker() {
    CharacterMover::Settings s;
    s.centre = {0, 1, 0};
    return s;
}

// Moves once per physics step, as the engine would, for `steps` steps.
void walk(PhysicsTestContext& c, CharacterMover& mover, Vec3 perStep, int steps) {
    for (int i = 0; i < steps; ++i) {
        // The move comes before the step, so each physics step runs with the mover already at its
        // new place.
        mover.move(perStep, kStep);
        c.step();
    }
}

TEST(CharacterMover, StandsOnTheFloor) {
    PhysicsTestContext c;
    c.floor();
    CharacterMover mover(c.world, "Player", {0, 0, 0}, walker());
    ASSERT_TRUE(mover.isValid());
    // The zero vector asks for no motion at all, so any change of height over these steps comes
    // from the mover's own handling of gravity and ground.
    walk(c, mover, {}, 100);
    EXPECT_TRUE(mover.isGrounded());
    // The feet may rest up to a skin width away from the floor, hence the tolerance is the skin
    // width plus 5 mm rather than zero.
    EXPECT_NEAR(mover.position().y, 0.0f, mover.settings().skinWidth + 0.005f);
    EXPECT_FLOAT_EQ(mover.verticalSpeed(), 0.0f);
    EXPECT_EQ(c.world.position(mover.collider()), mover.position()) << "the collider follows the mover";
}

TEST(CharacterMover, FallsAndLands) {
    PhysicsTestContext c;
    c.floor();
    CharacterMover mover(c.world, "Player", {0, 3, 0}, walker());
    // One move is made by hand first, because the check for being airborne has to come before the
    // mover can land.
    mover.move({}, kStep);
    EXPECT_FALSE(mover.isGrounded());
    walk(c, mover, {}, 20);
    // The two bounds describe about the same moment of the fall: a drop of 0.5 m from rest gives
    // sqrt(2 * 9.81 * 0.5), or about 3.1 m/s.
    EXPECT_LT(mover.position().y, 2.5f) << "falling under gravity";
    EXPECT_LT(mover.verticalSpeed(), -3.0f);
    walk(c, mover, {}, 60);
    EXPECT_TRUE(mover.isGrounded());
    EXPECT_NEAR(mover.position().y, 0.0f, 0.03f);
}

TEST(CharacterMover, StopsAtAWall) {
    PhysicsTestContext c;
    c.floor();
    c.staticBox("Wall", {3, 1.5f, 0}, {1, 3, 10});  // its face at x = 2.5
    CharacterMover mover(c.world, "Player", {0, 0, 0}, walker());
    float furthest = 0.0f;
    CharacterMover::Contacts last;
    // The moves ask for 60 * 0.1 = 6 m, but the wall stops the mover after about 2 m, so it spends
    // some 40 steps pushing against it.
    for (int i = 0; i < 60; ++i) {
        last = mover.move({0.1f, 0, 0}, kStep);
        c.step();
        // Keeping the maximum catches a step that goes into the wall and is pushed back out later,
        // which the final position alone would not show.
        furthest = std::max(furthest, mover.position().x);
        EXPECT_TRUE(mover.isGrounded()) << "step " << i;
    }
    EXPECT_LE(furthest, 2.0f) << "never into the wall";
    // The centre stops one capsule radius (0.5) and one skin width short of the wall's face at
    // 2.5.
    EXPECT_NEAR(mover.position().x, 2.5f - 0.5f - mover.settings().skinWidth, 0.03f);
    EXPECT_TRUE(last.sides);
}

TEST(CharacterMover, SlidesAlongAWallItWalksInto) {
    PhysicsTestContext c;
    c.floor();
    c.staticBox("Wall", {3, 1.5f, 0}, {1, 3, 40});
    CharacterMover mover(c.world, "Player", {1.9f, 0, 0}, walker());
    // Only 0.1 m is left before the wall limit of 2.0, so nearly the whole walk is spent sliding.
    // Unhindered, z would reach 50 * 0.1 = 5, and the wall runs to z = 20, so it does not end
    // first.
    walk(c, mover, {0.1f, 0, 0.1f}, 50);
    EXPECT_LE(mover.position().x, 2.0f);
    EXPECT_GT(mover.position().z, 4.5f) << "the part along the wall is kept";
}

struct LedgeCase {
    const char* name;
    // The height of the ledge's top above the floor, in metres.
    float height;
    bool climbs;
};

class Ledge : public ::testing::TestWithParam<LedgeCase> {};

TEST_P(Ledge, IsClimbedOnlyWhenLowerThanTheStepOffset) {
    PhysicsTestContext c;
    c.floor();
    const float h = GetParam().height;
    c.staticBox("Ledge", {6.25f, h / 2, 0}, {7.5f, h, 10});  // starts at x = 2.5
    CharacterMover mover(c.world, "Player", {0, 0, 0}, walker());
    // A mover that climbs ends near x = 6, still on top of the ledge, which reaches to x = 10. One
    // that is blocked stays below 2.0, so the bounds 5.0 and 2.0 leave no doubt which happened.
    walk(c, mover, {0.1f, 0, 0}, 60);
    if (GetParam().climbs) {
        EXPECT_GT(mover.position().x, 5.0f);
        EXPECT_NEAR(mover.position().y, h, 0.03f);
        EXPECT_TRUE(mover.isGrounded());
    } else {
        EXPECT_LE(mover.position().x, 2.0f);
        EXPECT_NEAR(mover.position().y, 0.0f, 0.03f);
    }
}

// The walker keeps the default step offset, and the two heights must stay on either side of it for
// the expectations to hold.
INSTANTIATE_TEST_SUITE_P(Physics, Ledge,
                         ::testing::Values(LedgeCase{"Kerb", 0.2f, true}, LedgeCase{"Table", 0.8f, false}),
                         caseName<LedgeCase>);

TEST(CharacterMover, FollowsTheGroundDownASmallStepAndFallsOffAHighOne) {
    PhysicsTestContext c;
    c.staticBox("Upper", {-5, -0.5f, 0}, {10, 1, 10});  // top at 0, up to x = 0
    c.staticBox("Lower", {5, -0.7f, 0}, {10, 1, 10});   // top at -0.2, from x = 0 to 10
    c.staticBox("Pit", {15, -3.5f, 0}, {10, 1, 10});    // top at -3, from x = 10
    CharacterMover mover(c.world, "Player", {-1, 0, 0}, walker());
    // A few steps without walking let the mover settle on the upper box before the walk begins.
    walk(c, mover, {}, 5);
    bool airborneOnTheSmallStep = false;
    for (int i = 0; i < 40; ++i) {  // to x = 3
        mover.move({0.1f, 0, 0}, kStep);
        c.step();
        // The check starts at x = 0.6 because the capsule, 0.5 in radius, still overlaps the upper
        // box's edge until its centre is past 0.5.
        if (mover.position().x > 0.6f && !mover.isGrounded()) airborneOnTheSmallStep = true;
    }
    EXPECT_FALSE(airborneOnTheSmallStep) << "a drop within the step offset is walked down";
    EXPECT_NEAR(mover.position().y, -0.2f, 0.03f);
    // From x = 3, 90 steps of 0.1 would lead to x = 12, well clear of the edge at 10. The 60 still
    // steps after it give the fall of 2.8 m time to finish.
    walk(c, mover, {0.1f, 0, 0}, 90);  // past x = 10.5
    walk(c, mover, {}, 60);
    EXPECT_NEAR(mover.position().y, -3.0f, 0.03f);
    EXPECT_TRUE(mover.isGrounded());
}

TEST(CharacterMover, WalkingThroughATriggerEntersAndExitsIt) {
    PhysicsTestContext c;
    c.floor();
    // The last argument makes the box a trigger. It spans x = 2.5 to 3.5, so a capsule of radius
    // 0.5 overlaps it from about x = 2 to x = 4, and the walk to x = 6 passes right through.
    ColliderId volume = c.staticBox("Checkpoint", {3, 1, 0}, {1, 2, 4}, true);
    CharacterMover mover(c.world, "Player", {0, 0, 0}, walker());
    walk(c, mover, {0.1f, 0, 0}, 60);
    EXPECT_GT(mover.position().x, 5.0f) << "a trigger does not block";
    EXPECT_EQ(c.count(TriggerEvent::Phase::Enter, volume, mover.collider()), 1);
    EXPECT_EQ(c.count(TriggerEvent::Phase::Exit, volume, mover.collider()), 1);
}

TEST(CharacterMover, DisabledColliderMakesMoveDoNothing) {
    PhysicsTestContext c;
    c.floor();
    CharacterMover mover(c.world, "Player", {0, 0, 0}, walker());
    c.world.setEnabled(mover.collider(), false);
    walk(c, mover, {0.1f, 0, 0}, 10);
    // Neither the 1 m of requested motion nor gravity may show, so the position must equal the
    // start exactly.
    EXPECT_EQ(mover.position(), Vec3{});
}

TEST(CharacterMover, BadSettingsAreRefusedWithTheOwnerNamed) {
    PhysicsWorld world;
    // The capture has to exist before the mover, since the refusal is logged while the mover is
    // being constructed.
    LogCapture capture;
    CharacterMover::Settings s = walker();
    s.radius = 0.0f;
    CharacterMover mover(world, "Guard_3", {0, 0, 0}, s);
    EXPECT_FALSE(mover.isValid());
    EXPECT_TRUE(capture.contains("\"Guard_3\""));
    // A refused mover can still be called: the move leaves it where it was, and the world holds no
    // collider for it.
    mover.move({1, 0, 0}, kStep);
    EXPECT_EQ(mover.position(), Vec3{});
    EXPECT_EQ(world.colliderCount(), 0u);
}

TEST(CharacterMover, ItsColliderGoesWithIt) {
    PhysicsWorld world;
    ColliderId id;
    {
        CharacterMover mover(world, "Player", {0, 0, 0});
        // The id is copied out of the inner scope so that the world can still be asked about it
        // after the mover is destroyed.
        id = mover.collider();
        EXPECT_TRUE(world.isValid(id));
        EXPECT_TRUE(world.isKinematic(id));
    }
    EXPECT_FALSE(world.isValid(id));
}

}  // namespace
}  // namespace cb::test
