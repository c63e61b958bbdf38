// Rotations as a level author writes them: Euler degrees, look rotations and interpolation.
#include <gtest/gtest.h>

#include "platform/core/Math.h"

namespace cb {
namespace {

// Checks the rotation and angle helpers against results worked out by hand. Directions are
// compared component by component within a tolerance, while rotations are mostly compared by the
// angle between them, since one rotation can be written as different Euler triples or as a
// quaternion and its negation. Exact equality is kept for results that must be the given value
// itself, such as arriving at a target.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, EulerAnglesRoundTripInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30},  {0, 270, 0}, {350, 90, 5},
                          {45, 180, 180}, {80, 300, 10}, {0, 0, 359}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        // The same rotation, whichever of its two Euler spellings comes back.
        EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 0.01f) << e << " came back as " << back;
        EXPECT_GE(back.x, 0);
        EXPECT_LT(back.y, 360);
    }
    // These have one expected spelling: 10, 20, 30 comes back as written, and a yaw of -90 comes
    // back as -90 + 360 = 270.
    expectNear(Quat::euler({10, 20, 30}).eulerAngles(), {10, 20, 30});
    expectNear(Quat::euler({0, -90, 0}).eulerAngles(), {0, 270, 0});
}

TEST(Math, YawTurnsForwardTowardsRight) {
    expectNear(Quat::euler({0, 90, 0}) * Vec3::forward(), Vec3::right());
    expectNear(Quat::euler({90, 0, 0}) * Vec3::forward(), {0, -1, 0});  // pitch down
}

TEST(Math, LookRotationFacesTheDirectionWithUpKept) {
    // The last two point straight up and almost straight down, where the direction is parallel or
    // nearly parallel to the up axis and up alone cannot settle the roll.
    const Vec3 directions[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0.001f}};
    for (Vec3 d : directions) {
        Quat q = Quat::lookRotation(d);
        expectNear(q * Vec3::forward(), d.normalized());
        // Close to vertical, the rotated up vector lies almost flat and its y says little, so the
        // check is left out there. For {1, 1, 1} the normalized y is about 0.58, so it is made.
        if (std::fabs(d.normalized().y) < 0.9f) {
            EXPECT_GT((q * Vec3::up()).y, 0);
        }
    }
    // A zero vector has no direction to face, so the result is no rotation at all.
    EXPECT_EQ(Quat::lookRotation({0, 0, 0}), Quat::identity());
}

TEST(Math, SlerpTakesTheShorterArcAndClampsT) {
    Quat a = Quat::euler({0, 10, 0});
    Quat b = Quat::euler({0, 350, 0});
    // Yaws 10 and 350 are 20 degrees apart through zero, so halfway is 0 and faces forward. The
    // long way round would give 180 and face backward.
    expectNear(Quat::slerp(a, b, 0.5f) * Vec3::forward(), Vec3::forward());
    EXPECT_LT(angleBetween(Quat::slerp(a, b, 2.0f), b), 0.01f);
    EXPECT_LT(angleBetween(Quat::slerp(a, b, -1.0f), a), 0.01f);
}

TEST(Math, RotateTowardsTurnsAtMostTheStepAlongTheShorterArc) {
    struct Case {
        const char* what;
        Vec3 from, to;
        float step;
        Vec3 expected;  // Euler degrees
    };
    const Case cases[] = {
        {"a part of the way", {0, 0, 0}, {0, 90, 0}, 30, {0, 30, 0}},
        {"exactly the way", {0, 0, 0}, {0, 90, 0}, 90, {0, 90, 0}},
        {"more than the way stops on the target", {0, 0, 0}, {0, 90, 0}, 200, {0, 90, 0}},
        {"across zero, not the long way round", {0, 10, 0}, {0, 350, 0}, 15, {0, 355, 0}},
        {"about a tilted axis", {0, 0, 0}, {90, 0, 0}, 45, {45, 0, 0}},
        {"no step stays", {0, 40, 0}, {0, 90, 0}, 0, {0, 40, 0}},
        {"a negative step stays", {0, 40, 0}, {0, 90, 0}, -10, {0, 40, 0}},
    };
    for (const auto& c : cases) {
        const Quat turned = rotateTowards(Quat::euler(c.from), Quat::euler(c.to), c.step);
        EXPECT_LT(angleBetween(turned, Quat::euler(c.expected)), 0.01f) << c.what << ": got " << turned.eulerAngles();
    }
    const Quat target = Quat::euler({20, 130, 0});
    // A step of 500 is more than two rotations can ever differ by. The result must equal the
    // target exactly, because a caller may loop until the two compare equal.
    EXPECT_EQ(rotateTowards(Quat::identity(), target, 500), target) << "within reach it lands exactly";
    const Quat flipped{-target.x, -target.y, -target.z, -target.w};  // the same rotation
    EXPECT_LT(angleBetween(rotateTowards(target, flipped, 1), target), 0.01f);
}

TEST(Math, RotateTowardsInSmallStepsKeepsASteadySpeedAndArrives) {
    // A turret turning at 30 degrees a second, one 1/60 s frame at a time: half a degree a frame,
    // small enough that the angle must be measured with care.
    const Quat target = Quat::euler({0, 60, 0});
    Quat q = Quat::identity();
    int frames = 0;
    // The loop ends on exact equality; the cap of 1000 frames turns a rotation that never arrives
    // into a failed test instead of a hang.
    while (!(q == target) && frames < 1000) {
        const Quat next = rotateTowards(q, target, 0.5f);
        // The last step covers whatever is left and may be shorter than half a degree, so it is
        // not held to the steady speed.
        if (!(next == target)) {
            EXPECT_NEAR(angleBetween(q, next), 0.5f, 0.02f) << "frame " << frames;
        }
        q = next;
        ++frames;
    }
    // 60 degrees at 0.5 a frame is 120 frames, with one either way for rounding.
    EXPECT_NEAR(frames, 120, 1);
}

TEST(Math, AngleInterpolationGoesAcrossZero) {
    struct Case {
        float from, to, t, expected;
    };
    // The result is not wrapped into 0 to 360. From 350 to 10 the short way is +20, so half of it
    // gives 360; from 0 to 270 it is -90, so the whole of it gives -90. A t of 2 counts as 1.
    const Case cases[] = {{350, 10, 0.5f, 360}, {10, 350, 0.5f, 0},  {0, 180, 0.5f, 90},
                          {90, 90, 0.3f, 90},   {0, 270, 1.0f, -90}, {0, 90, 2.0f, 90}};
    for (const auto& c : cases) EXPECT_NEAR(lerpAngle(c.from, c.to, c.t), c.expected, 1e-3) << c.from << "->" << c.to;
    // 1080 is three full turns, the same as 0, so 90 degrees remain. From 0 to -190 the shorter
    // way is +170.
    EXPECT_NEAR(deltaAngle(1080, 90), 90, 1e-3);
    EXPECT_NEAR(deltaAngle(0, -190), 170, 1e-3);
}

}  // namespace
}  // namespace cb
