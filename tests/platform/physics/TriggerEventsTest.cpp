// Trigger enter / stay / exit: when each is sent, how often, in what order, and what taking a
// collider out of play while it overlaps does.

#include "tests/platform/physics/PhysicsTestContext.h"

#include "platform/core/Log.h"

#include <functional>
#include <string>

namespace cb::test {
namespace {

using Phase = TriggerEvent::Phase;

// One Enter, then a Stay on every step in between, then one Exit, with no gap.
void expectOnePassage(const std::vector<RecordedTrigger>& events) {
    // Needs an Enter and an Exit at least. As an ASSERT it also keeps front() and back() from
    // being called on an empty list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().event.phase, Phase::Enter);
    EXPECT_EQ(events.back().event.phase, Phase::Exit);
    // Starts at 1 and stops before the last event, so the Enter and the Exit are left out; with
    // just two events the loop does not run.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].event.phase, Phase::Stay) << "event " << i;
    }
    for (std::size_t i = 1; i < events.size(); ++i) {
        // Step numbers must rise by exactly one, so a missing Stay shows up even though the
        // remaining events are still in the right order.
        EXPECT_EQ(events[i].step, events[i - 1].step + 1) << "a step without a report inside the volume";
    }
}

// One way for a trigger and a collider to pass through each other. The same expectations apply
// whether the body falls, the body is moved, or the trigger itself is moved.
struct PassageCase {
    const char* name;
    // Builds the scene; returns {trigger, mover}. Then `drive` runs once per step before it.
    std::function<std::pair<ColliderId, ColliderId>(PhysicsTestContext&)> build;
    std::function<void(PhysicsTestContext&, ColliderId trigger, ColliderId mover, int step)> drive;
};

class TriggerPassage : public ::testing::TestWithParam<PassageCase> {};

TEST_P(TriggerPassage, EntersOnceStaysEveryStepAndExitsOnce) {
    PhysicsTestContext c;
    auto [trigger, mover] = GetParam().build(c);
    // 150 steps are 3 s, enough for each of the cases to finish its passage and leave the volume
    // again.
    for (int i = 0; i < 150; ++i) {
        GetParam().drive(c, trigger, mover, i);
        c.step();
    }
    const auto events = c.eventsOf(trigger, mover);
    expectOnePassage(events);
    EXPECT_GE(events.size(), 5u) << "the passage should take several steps";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPassage,
    ::testing::Values(
        PassageCase{"DynamicBodyFallsThrough",
                    [](PhysicsTestContext& c) {
                        // The volume spans y from 4.5 to 5.5. With its radius of 0.25 the ball
                        // overlaps it while its centre is between 5.75 and 4.25, from about 0.68 s
                        // to 0.87 s, which makes around ten steps.
                        ColliderId volume = c.staticBox("Volume", {0, 5, 0}, {4, 1, 4}, true);
                        ColliderId b = c.body("Ball", SphereShape{{}, 0.25f}, {0, 8, 0});
                        return std::pair{volume, b};
                    },
                    [](PhysicsTestContext&, ColliderId, ColliderId, int) {}},
        PassageCase{"KinematicBodyMovedThrough",
                    [](PhysicsTestContext& c) {
                        ColliderId volume = c.staticBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
                        // With a radius of 0.4 against a volume reaching 1 m to each side, the
                        // overlap lasts from x = -1.4 to 1.4, about 28 steps of 0.1 m.
                        ColliderId b = c.body("Player", CapsuleShape{{}, 0.4f, 1.8f}, {-5, 0, 0}, true);
                        return std::pair{volume, b};
                    },
                    [](PhysicsTestContext& c, ColliderId, ColliderId b, int step) {
                        // The last step, 149, puts the player at x = 9.9, far out on the other
                        // side.
                        c.world.setPose(b, {-5.0f + 0.1f * static_cast<float>(step), 0, 0}, Quat::identity());
                    }},
        PassageCase{"TriggerMovedOverRestingBody",
                    [](PhysicsTestContext& c) {
                        c.floor();
                        ColliderId b = c.body("Crate", BoxShape{{}, {1, 1, 1}}, {0, 0.5f, 0});
                        // This trigger has no body at all and is moved only by setPose. Both boxes
                        // are 1 m wide, so they overlap while the centres are less than 1 m apart,
                        // about 20 steps.
                        ColliderId volume = c.staticBox("Sweep", {-5, 0.5f, 0}, {1, 3, 1}, true);
                        return std::pair{volume, b};
                    },
                    [](PhysicsTestContext& c, ColliderId volume, ColliderId, int step) {
                        c.world.setPose(volume, {-5.0f + 0.1f * static_cast<float>(step), 0.5f, 0}, Quat::identity());
                    }}),
    caseName<PassageCase>);

// Events alone would not reveal a volume that also pushes back, so the fall is compared with one
// through empty air.
TEST(TriggerEvents, BodyFallingThroughIsNotSlowedByTheVolume) {
    PhysicsTestContext c;
    c.staticBox("Volume", {0, 5, 0}, {4, 1, 4}, true);
    ColliderId ball = c.body("Ball", SphereShape{{}, 0.25f}, {0, 8, 0});
    c.simulate(1.0f);
    // Free fall for 1 s from 8 m: 8 - 4.9 = 3.1 m, past the volume's bottom at 4.5 m.
    EXPECT_NEAR(c.world.position(ball).y, 3.1f, 0.15f);
}

TEST(TriggerEvents, BoundingBoxOverlapAloneIsNoEnter) {
    PhysicsTestContext c;
    ColliderId volume = c.staticBox("Volume", {0, 0, 0}, {1, 1, 1}, true);
    // Off the box's corner, 4 mm away: the bounding boxes overlap and Bullet already keeps a
    // contact point for the pair, at a positive distance.
    const float along = 0.5f + 0.504f / std::sqrt(3.0f);
    // The centre is 0.504 m from the corner at (0.5, 0.5, 0.5), just over the radius. On each axis
    // the ball's bounds begin at about 0.29, well inside the box's 0.5. The ball is kinematic so
    // that it keeps this exact place.
    ColliderId ball = c.body("Ball", SphereShape{{}, 0.5f}, {along, along, along}, true);
    c.simulate(0.2f);
    EXPECT_EQ(c.count(Phase::Enter, volume, ball), 0);
    // Now the centre is 0.1 * √3, about 0.17 m, from the corner, a true overlap, and the count
    // goes from 0 to 1.
    c.world.setPose(ball, {0.6f, 0.6f, 0.6f}, Quat::identity());
    c.step();
    EXPECT_EQ(c.count(Phase::Enter, volume, ball), 1);
}

TEST(TriggerEvents, OneStepOrdersExitsThenEntersThenStays) {
    PhysicsTestContext c;
    ColliderId volume = c.staticBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    ColliderId a = c.body("A", SphereShape{}, {0, 0, 0}, true);
    ColliderId b = c.body("B", SphereShape{}, {0.3f, 0, 0}, true);
    ColliderId d = c.body("D", SphereShape{}, {10, 0, 0}, true);
    // A and B enter in this step while D is still 10 m away. The next step then has one pair of
    // each kind: A leaves, D comes in, B stays.
    c.step();
    c.world.setPose(a, {-10, 0, 0}, Quat::identity());
    c.world.setPose(d, {0, 0.3f, 0}, Quat::identity());
    c.step();
    const auto events = c.world.triggerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].phase, Phase::Exit);
    EXPECT_EQ(events[0].other(volume), a);
    // D was created after B but is reported before it, so the phase goes before the order of
    // creation.
    EXPECT_EQ(events[1].phase, Phase::Enter);
    EXPECT_EQ(events[1].other(volume), d);
    EXPECT_EQ(events[2].phase, Phase::Stay);
    EXPECT_EQ(events[2].other(volume), b);
}

TEST(TriggerEvents, TwoTriggersOverlappingAKinematicBodyAreTwoPairs) {
    PhysicsTestContext c;
    ColliderId first = c.staticBox("First", {0, 0, 0}, {2, 2, 2}, true);
    ColliderId second = c.staticBox("Second", {1, 0, 0}, {2, 2, 2}, true);
    // The volumes cover x from -1 to 1 and from 0 to 2. The player reaches from 0.2 to 0.8 and is
    // thus completely inside the part they share.
    ColliderId player = c.body("Player", SphereShape{{}, 0.3f}, {0.5f, 0, 0}, true);
    c.simulate(0.1f);
    EXPECT_EQ(c.count(Phase::Enter, first, player), 1);
    EXPECT_EQ(c.count(Phase::Enter, second, player), 1);
    EXPECT_EQ(c.count(Phase::Enter, first, second), 0) << "two static colliders never meet";
}

// Taking one side of an overlap out of play: an Exit at the next step, then silence; putting it
// back (where possible) enters again.
struct OutOfPlayCase {
    const char* name;
    std::function<void(PhysicsWorld&, ColliderId trigger, ColliderId body)> takeOut;
    std::function<void(PhysicsWorld&, ColliderId trigger, ColliderId body)> putBack;  // empty: gone for good
    // Says whether takeOut destroys the trigger's id, so that the test knows if the id in the Exit
    // event should still be valid.
    bool triggerSideRemoved = false;
    bool bodySideRemoved = false;
};

class OutOfPlay : public ::testing::TestWithParam<OutOfPlayCase> {};

// Runs one overlap through its whole life: enter and stay, taken out, silent, and back in where
// the case allows it. The body is kinematic and both colliders start at the same default place, so
// only takeOut and putBack change the overlap.
TEST_P(OutOfPlay, SendsOneExitAtTheNextStep) {
    const OutOfPlayCase& test = GetParam();
    PhysicsTestContext c;
    ColliderDef volumeDef;
    volumeDef.shape = BoxShape{{}, {2, 2, 2}};
    volumeDef.trigger = true;
    volumeDef.userValue = 11;
    ColliderId volume = c.world.createCollider("Volume", volumeDef);
    ColliderDef bodyDef;
    bodyDef.shape = SphereShape{{}, 0.4f};
    bodyDef.userValue = 22;
    ColliderId body = c.world.createCollider("Player", bodyDef);
    BodyDef kinematic;
    kinematic.kinematic = true;
    ASSERT_TRUE(c.world.addBody(body, kinematic));

    c.simulate(0.1f);
    ASSERT_EQ(c.count(Phase::Enter, volume, body), 1);
    // 0.1 s is five steps: one Enter and four Stays.
    ASSERT_EQ(c.count(Phase::Stay, volume, body), 4);

    test.takeOut(c.world, volume, body);
    // The Exit is not sent by takeOut itself but by the step that follows it.
    c.step();
    const auto now = c.world.triggerEvents();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].phase, Phase::Exit);
    // The volume was created first, so it is a and its user value is userA.
    EXPECT_EQ(now[0].a, volume);
    EXPECT_EQ(now[0].b, body);
    EXPECT_EQ(now[0].userA, 11u) << "the user value survives the removal, for the engine to find who left";
    EXPECT_EQ(now[0].userB, 22u);
    // An Exit may name a collider that is already removed, so whoever handles it has to check the
    // id or go by the user value.
    EXPECT_EQ(c.world.isValid(now[0].a), !test.triggerSideRemoved);
    EXPECT_EQ(c.world.isValid(now[0].b), !test.bodySideRemoved);

    c.simulate(0.1f);
    EXPECT_EQ(c.count(Phase::Exit, volume, body), 1);
    // One Enter, four Stays and one Exit make six; the five steps just simulated must add none.
    EXPECT_EQ(c.eventsOf(volume, body).size(), 6u) << "nothing more while out of play";

    // An empty std::function tests false, so the removal cases end here.
    if (test.putBack) {
        test.putBack(c.world, volume, body);
        c.step();
        // Two in all: the first from the start of the test, the second because the return counts
        // as a new overlap and not as a continued one.
        EXPECT_EQ(c.count(Phase::Enter, volume, body), 2);
    }
}

// Disabling, clearing the flag and ignoring the pair can all be undone on the same ids. Removal
// cannot, since the id stays invalid, so those two cases leave putBack empty and set the flag for
// their side.
INSTANTIATE_TEST_SUITE_P(
    Physics, OutOfPlay,
    ::testing::Values(
        OutOfPlayCase{"TriggerDisabled",
                      [](PhysicsWorld& w, ColliderId volume, ColliderId) { w.setEnabled(volume, false); },
                      [](PhysicsWorld& w, ColliderId volume, ColliderId) { w.setEnabled(volume, true); }},
        OutOfPlayCase{"BodyDisabled", [](PhysicsWorld& w, ColliderId, ColliderId b) { w.setEnabled(b, false); },
                      [](PhysicsWorld& w, ColliderId, ColliderId b) { w.setEnabled(b, true); }},
        OutOfPlayCase{"TriggerFlagCleared",
                      [](PhysicsWorld& w, ColliderId volume, ColliderId) { w.setTrigger(volume, false); },
                      [](PhysicsWorld& w, ColliderId volume, ColliderId) { w.setTrigger(volume, true); }},
        OutOfPlayCase{"PairIgnored",
                      [](PhysicsWorld& w, ColliderId volume, ColliderId b) { w.setIgnoreCollision(volume, b); },
                      [](PhysicsWorld& w, ColliderId volume, ColliderId b) { w.setIgnoreCollision(volume, b, false); }},
        OutOfPlayCase{"TriggerRemoved",
                      [](PhysicsWorld& w, ColliderId volume, ColliderId) { w.removeCollider(volume); },
                      {},
                      true,
                      false},
        OutOfPlayCase{
            "BodyRemoved", [](PhysicsWorld& w, ColliderId, ColliderId b) { w.removeCollider(b); }, {}, false, true}),
    caseName<OutOfPlayCase>);

TEST(TriggerEvents, OffAndOnAgainBetweenStepsIsNotSeen) {
    PhysicsTestContext c;
    ColliderId volume = c.staticBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    ColliderId player = c.body("Player", SphereShape{}, {0, 0, 0}, true);
    c.simulate(0.06f);
    // Both calls fall between two steps. Overlaps are compared from step to step, so the world
    // sees the same pair before and after and goes on with Stay.
    c.world.setEnabled(player, false);
    c.world.setEnabled(player, true);
    c.simulate(0.06f);
    EXPECT_EQ(c.count(Phase::Enter, volume, player), 1);
    EXPECT_EQ(c.count(Phase::Exit, volume, player), 0);
    // Three steps before give one Enter and two Stays, and three steps after give three more
    // Stays.
    EXPECT_EQ(c.count(Phase::Stay, volume, player), 5);
}

TEST(TriggerEvents, RemovedColliderSlotReusedDoesNotInheritTheOverlap) {
    PhysicsTestContext c;
    ColliderId volume = c.staticBox("Volume", {0, 0, 0}, {2, 2, 2}, true);
    ColliderId first = c.body("First", SphereShape{}, {0, 0, 0}, true);
    c.step();
    // Removed and replaced before the next step, at the same place and in the same slot. If pairs
    // were matched by index alone, the second step would report a Stay in place of an Exit and an
    // Enter.
    c.world.removeCollider(first);
    ColliderId second = c.body("Second", SphereShape{}, {0, 0, 0}, true);
    // Makes sure the slot really is used again; without that the test would pass without testing
    // anything.
    ASSERT_EQ(second.index, first.index);
    c.step();
    EXPECT_EQ(c.count(Phase::Exit, volume, first), 1);
    EXPECT_EQ(c.count(Phase::Enter, volume, second), 1);
}

TEST(TriggerEvents, DynamicBodyMadeTriggerHoldsStillUntilTheFlagIsCleared) {
    PhysicsTestContext c;
    c.floor();
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 3, 0});
    // Set before the first step, so the crate has not yet moved and its starting height can be
    // checked tightly.
    c.world.setTrigger(crate, true);
    c.simulate(1.0f);
    EXPECT_NEAR(c.world.position(crate).y, 3.0f, 1e-4f) << "a trigger body is kinematic while it is one";
    c.world.setTrigger(crate, false);
    // The 2.5 m down to its resting height take about 0.7 s, so the crate has time to land and
    // settle.
    c.simulate(2.0f);
    EXPECT_NEAR(c.world.position(crate).y, 0.5f, 0.05f) << "dynamic again: falls and lands on the floor";
}

TEST(TriggerEvents, ClearingTheFlagOnAnOverlapTurnsItIntoACollision) {
    PhysicsTestContext c;
    ColliderId volume = c.staticBox("Plate", {0, 0, 0}, {4, 1, 4}, true);
    // The plate's top is at 0.5 and the crate's bottom at 0.4, so they overlap by 0.1 m. Gravity
    // is off for the crate, so it does not sink further in while the plate is still a trigger.
    ColliderId crate = c.body("Crate", BoxShape{}, {0, 0.9f, 0}, false, false);
    c.step();
    ASSERT_EQ(c.count(Phase::Enter, volume, crate), 1);
    c.world.setTrigger(volume, false);
    // This single step has to bring both results: the Exit that closes the trigger overlap and the
    // collision that takes its place.
    c.step();
    EXPECT_EQ(c.count(Phase::Exit, volume, crate), 1);
    EXPECT_EQ(c.collisionCount(volume, crate), 1);
}

}  // namespace
}  // namespace cb::test
