// Trigger and collision hooks as components get them: order, count, both objects, what a
// deactivated, disabled or destroyed side gets, and hooks that change the scene while they run.

#include "tests/platform/physics/PhysicsSceneContext.h"

#include "platform/core/Log.h"

#include <cmath>

namespace cb::test {
namespace {

// One way for an object to pass through the volume. The test adds the volume and the recorders
// itself, so a case supplies only the mover and its motion.
struct PassageCase {
    const char* name;
    // Builds the mover (named "Mover") into the scene; the volume "Volume" is at (0, 5, 0).
    std::function<void(PhysicsScene&)> build;
    // Runs before each frame.
    std::function<void(PhysicsScene&, int frame)> drive;
};

class HookPassage : public ::testing::TestWithParam<PassageCase> {};

TEST_P(HookPassage, BothObjectsGetOneEnterAStayEveryStepAndOneExit) {
    PhysicsScene s;
    s.floor();
    SceneObject& volume = s.make("Volume", {0, 5, 0});
    // The box fills y = 4.5 to 5.5 and x = -2 to 2, which is what the movers' start positions are
    // chosen around.
    s.box(volume, {4, 1, 4}, true);
    s.recorder(volume);
    GetParam().build(s);
    // The result is used without a null check, so each case must build an object with exactly this
    // name. The recorder is added before start(), while the scene is still being built.
    s.recorder(*s.engine.scene().findByName("Mover"));
    s.start();
    // Frames are run one at a time so that the case can move its object before each physics step.
    for (int i = 0; i < 200; ++i) {
        GetParam().drive(s, i);
        s.run(Frames{1});
    }
    // The calls are filtered by the other object, since a case may send more than the mover
    // through the volume, as the carrier does.
    const auto toVolume = s.triggerCalls("Volume", "Mover");
    const auto toMover = s.triggerCalls("Mover", "Volume");
    expectOnePassage(toVolume, "Mover");
    expectOnePassage(toMover, "Volume");
    EXPECT_GE(toVolume.size(), 5u) << "the passage should take several steps";
    // This has to be an assertion that stops the test, because the loop below indexes both lists
    // with one counter.
    ASSERT_EQ(toVolume.size(), toMover.size());
    for (std::size_t i = 0; i < toVolume.size(); ++i) {
        EXPECT_EQ(toVolume[i].step, toMover[i].step);
        EXPECT_EQ(toVolume[i].hook, toMover[i].hook);
    }
    EXPECT_EQ(s.count("Floor", "enter"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, HookPassage,
    ::testing::Values(PassageCase{"DynamicBodyFalls",
                                  [](PhysicsScene& s) {
                                      // With a radius of 0.25 the ball overlaps the volume while
                                      // its centre is between y = 5.75 and 4.25, so it starts
                                      // clear of it and falls all the way through.
                                      SceneObject& ball = s.make("Mover", {0, 8, 0});
                                      s.sphere(ball, 0.25f);
                                      s.body(ball);
                                  },
                                  [](PhysicsScene&, int) {}},
                      PassageCase{"KinematicBodyMovedByItsTransform",
                                  [](PhysicsScene& s) {
                                      SceneObject& mover = s.make("Mover", {-6, 5, 0});
                                      s.box(mover, {0.5f, 0.5f, 0.5f});
                                      s.body(mover, true);
                                  },
                                  [](PhysicsScene& s, int) {
                                      // At 0.1 per frame the mover overlaps the volume from x =
                                      // -2.25 to 2.25, about 45 steps, and 200 frames carry it far
                                      // out on the other side.
                                      s.engine.scene().findByName("Mover")->transform().translate({0.1f, 0, 0});
                                  }},
                      PassageCase{"ColliderBelowABodyCarriedByIt",
                                  [](PhysicsScene& s) {
                                      SceneObject& carrier = s.make("Carrier", {0, 9, 0});
                                      s.box(carrier, {0.2f, 0.2f, 0.2f});
                                      s.body(carrier);
                                      // The child has a collider but no body of its own. It moves
                                      // only because its parent falls, and the hooks must still
                                      // name the child and not the carrier.
                                      SceneObject& child = s.make("Mover", {0, 8.5f, 0}, &carrier);
                                      s.sphere(child, 0.2f);
                                  },
                                  [](PhysicsScene&, int) {}}),
    [](const ::testing::TestParamInfo<PassageCase>& param) { return std::string(param.param.name); });

// A body held inside a big volume, so that the overlap goes on until a side leaves play.
struct Held {
    // The members are initialised in the order they are declared, and each later one is built from
    // those above it. The scene must therefore stay first, and the objects before their
    // components.
    PhysicsScene s;
    SceneObject& volume = s.make("Volume", {0, 0, 0});
    SceneObject& body = s.make("Body", {0, 0, 0});
    BoxCollider& volumeCollider = s.box(volume, {4, 4, 4}, true);
    BoxCollider& bodyCollider = s.box(body, {1, 1, 1});
    // The body is kinematic so that gravity does not pull it out of the volume.
    Rigidbody& rigidbody = s.body(body, true);
    HookRecorder& volumeRecorder = s.recorder(volume);
    HookRecorder& bodyRecorder = s.recorder(body);
    Held() {
        // Starting comes after all members are built, because start() ends the build. Three frames
        // then take the pair past its enter, and clearing the journal leaves each test with only
        // what it causes itself.
        s.start();
        s.run(Frames{3});
        s.journal.clear();
    }
};

TEST(PhysicsHooks, AnObjectMadeInactiveWhileOverlappingLeavesAndOnlyTheActiveSideHearsIt) {
    for (const char* leaving : {"Volume", "Body"}) {
        SCOPED_TRACE(leaving);
        Held h;
        SceneObject& gone = std::string(leaving) == "Volume" ? h.volume : h.body;
        const std::string stays = std::string(leaving) == "Volume" ? "Body" : "Volume";
        gone.setActive(false);
        // Three frames are run although one exit is expected, so a repeated exit or a late stay
        // would show up as an extra entry.
        h.s.run(Frames{3});
        EXPECT_EQ(h.s.hooksOf(stays), (std::vector<std::string>{"exit(" + std::string(leaving) + ")"}));
        EXPECT_TRUE(h.s.hooksOf(leaving).empty()) << "an inactive object gets no hooks";

        h.s.journal.clear();
        gone.setActive(true);
        // Coming back counts as a new overlap: the first frame gives an enter and the second a
        // stay, on both sides.
        h.s.run(Frames{2});
        EXPECT_EQ(h.s.hooksOf(stays), (std::vector<std::string>{"enter(" + std::string(leaving) + ")",
                                                                "stay(" + std::string(leaving) + ")"}));
        EXPECT_EQ(h.s.hooksOf(leaving), (std::vector<std::string>{"enter(" + stays + ")", "stay(" + stays + ")"}));
    }
}

TEST(PhysicsHooks, ADisabledColliderLeavesAndBothSidesHearIt) {
    Held h;
    // Unlike in the test above, the object itself stays active and only its collider leaves, so
    // the volume is told of the exit as well.
    h.volumeCollider.setEnabled(false);
    h.s.run(Frames{2});
    EXPECT_EQ(h.s.hooksOf("Body"), (std::vector<std::string>{"exit(Volume)"}));
    EXPECT_EQ(h.s.hooksOf("Volume"), (std::vector<std::string>{"exit(Body)"}));
    h.s.journal.clear();
    h.volumeCollider.setEnabled(true);
    h.s.run(Frames{1});
    EXPECT_EQ(h.s.hooksOf("Body"), (std::vector<std::string>{"enter(Volume)"}));
}

TEST(PhysicsHooks, DisabledComponentsOnActiveObjectsStillGetTheirHooks) {
    Held h;
    // It is the recorder that is disabled here, not the collider, so the overlap goes on and its
    // hook is still called.
    h.volumeRecorder.setEnabled(false);
    h.s.run(Frames{1});
    EXPECT_EQ(h.s.hooksOf("Volume"), (std::vector<std::string>{"stay(Body)"}));
}

TEST(PhysicsHooks, ClearingTheTriggerFlagEndsTheOverlapAndSettingItStartsOne) {
    Held h;
    // The two boxes still overlap as solid shapes after this, but the body's list must hold the
    // exit alone, with no collision hook.
    h.volumeCollider.setTrigger(false);
    h.s.run(Frames{2});
    EXPECT_EQ(h.s.hooksOf("Body"), (std::vector<std::string>{"exit(Volume)"}));
    h.s.journal.clear();
    h.volumeCollider.setTrigger(true);
    h.s.run(Frames{1});
    EXPECT_EQ(h.s.hooksOf("Body"), (std::vector<std::string>{"enter(Volume)"}));
}

TEST(PhysicsHooks, CollisionEnterGivesEachSideTheOtherAndContactsSeenFromItself) {
    PhysicsScene s;
    SceneObject& floor = s.floor();
    SceneObject& crate = s.make("Crate", {0, 2, 0});
    BoxCollider& crateCollider = s.box(crate, {1, 1, 1});
    Rigidbody& crateBody = s.body(crate);
    HookRecorder& floorRecorder = s.recorder(floor);
    HookRecorder& crateRecorder = s.recorder(crate);
    s.start();
    // The run covers the fall of 1.5 m and a long rest on the floor, so a collision hook repeated
    // while resting would be counted.
    s.run(Frames{150});

    ASSERT_EQ(crateRecorder.collisions.size(), 1u) << "one enter, none while it rests";
    ASSERT_EQ(floorRecorder.collisions.size(), 1u);
    const Collision& toCrate = crateRecorder.collisions.front();
    const Collision& toFloor = floorRecorder.collisions.front();
    EXPECT_EQ(toCrate.object, &floor);
    EXPECT_EQ(toCrate.rigidbody, nullptr) << "the floor is static";
    EXPECT_EQ(toCrate.ownCollider, &crateCollider);
    EXPECT_EQ(toFloor.object, &crate);
    EXPECT_EQ(toFloor.collider, &crateCollider);
    EXPECT_EQ(toFloor.rigidbody, &crateBody);

    ASSERT_GE(toCrate.contacts().size(), 1u);
    ASSERT_EQ(toCrate.contacts().size(), toFloor.contacts().size());
    for (std::size_t i = 0; i < toCrate.contacts().size(); ++i) {
        const ContactPoint& p = toCrate.contacts()[i];
        // The floor's top is at y = 0 and the crate reaches 0.5 to each side, so contacts lie near
        // that height and within 0.55 of the middle.
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_LE(std::fabs(p.point.x), 0.55f);
        EXPECT_GT(p.normal.y, 0.99f) << "pushes the crate up, out of the floor";
        EXPECT_LT(toFloor.contacts()[i].normal.y, -0.99f) << "pushes the floor down, out of the crate";
    }
    // Dropped from 1.5 m above its resting height: it hits at about sqrt(2 g h).
    const float impact = std::sqrt(2.0f * 9.81f * 1.5f);
    // The relative velocity is the other side's minus the receiver's own. For the crate that is 0
    // - (-5.4) = +5.4, and for the floor the same number with the sign turned.
    EXPECT_NEAR(toCrate.relativeVelocity.y, impact, 0.5f) << "the floor comes up at the crate";
    EXPECT_NEAR(toFloor.relativeVelocity.y, -impact, 0.5f);
    EXPECT_EQ(s.count("Crate", "collide"), 1);
}

struct TakeAway {
    const char* name;
    // Takes the given object out of play. It is called from inside a hook, while events are still
    // being handed out.
    std::function<void(Engine&, SceneObject&)> act;
    bool deferred;  // the object is still there, on its way out, when the other side's turn comes
};

const TakeAway kTakeAways[] = {
    {"destroy", [](Engine& e, SceneObject& o) { e.destroy(o); }, true},
    {"destroyImmediate", [](Engine& e, SceneObject& o) { e.destroyImmediate(o); }, false},
    {"deactivate", [](Engine&, SceneObject& o) { o.setActive(false); }, true},
};

TEST(PhysicsHooks, HooksThatTakeAwayTheOtherObjectOrAddCollidersAreSafe) {
    for (const TakeAway& c : kTakeAways) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        // Made first, so that the volume's hooks run before the balls' in each event.
        SceneObject& volume = s.make("Volume", {0, 5, 0});
        s.box(volume, {6, 1, 6}, true);
        HookRecorder& eater = s.recorder(volume);
        for (int i = 0; i < 3; ++i) {  // all three enter in the same step
            // The balls stand at x = -1, 0 and 1, all at the same height. Their undersides at y =
            // 5.75 are just above the volume's top at 5.5, so they begin outside and enter
            // together.
            SceneObject& ball = s.make("Ball" + std::to_string(i), {static_cast<float>(i) - 1.0f, 6.0f, 0});
            s.sphere(ball, 0.25f);
            s.body(ball);
            s.recorder(ball);
        }
        int eaten = 0;
        eater.onHook = [&](HookRecorder&, const std::string& hook, Collider* other) {
            // Other hooks have to be ignored: a deactivated ball also brings an exit, and acting
            // on that would count and spawn again.
            if (hook != "enter") return;
            ++eaten;
            c.act(s.engine, other->object());
            // And a new collider made in the middle of the dispatch.
            SceneObject& spawned = s.engine.createObject("Spawned" + std::to_string(eaten));
            spawned.transform().setPosition({0, 5, 0});
            // The new sphere sits inside the volume but has no body. It must not cause an enter of
            // its own, which would raise the count past 3 and spawn yet another one.
            spawned.addComponent<SphereCollider>();
        };
        s.start();
        s.run(Frames{60});
        EXPECT_EQ(eaten, 3);
        // The volume's enter hook has already removed each ball by the time its own turn comes, so
        // the balls must have heard nothing, not even when the removal is deferred.
        for (int i = 0; i < 3; ++i) {
            const std::string ball = "Ball" + std::to_string(i);
            EXPECT_TRUE(s.hooksOf(ball).empty()) << ball << " was taken away before its turn";
        }
        EXPECT_EQ(s.count("Volume", "stay"), 0);
        // A destroyed ball leaves no collider to name, so its exit is told to nobody; a
        // deactivated one exits at the next step.
        EXPECT_EQ(s.count("Volume", "exit"), std::string(c.name) == "deactivate" ? 3 : 0);
        // A deactivated ball's collider does not count as live, so the number is 1 + 3 for all
        // three ways of taking away.
        EXPECT_EQ(s.physics().liveColliderCount(), 4u) << "the volume and the three spawned colliders";
    }
}

TEST(PhysicsHooks, AHookThatTakesAwayItsOwnObjectStopsThatObjectsOtherHooks) {
    for (const TakeAway& c : kTakeAways) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        // Made first, so that the ball's hooks run before the volume's.
        SceneObject& ball = s.make("Ball", {0, 6, 0});
        s.sphere(ball, 0.25f);
        s.body(ball);
        s.recorder(ball).onHook = [&](HookRecorder& self, const std::string& hook, Collider*) {
            // The object acted on is the one whose hook is running, so the dispatch must not go on
            // to its other recorder afterwards.
            if (hook == "enter") c.act(s.engine, self.object());
        };
        s.recorder(ball);  // would record a second enter if it were called
        SceneObject& volume = s.make("Volume", {0, 5, 0});
        s.box(volume, {6, 1, 6}, true);
        s.recorder(volume);
        s.start();
        s.run(Frames{60});
        // The single entry comes from the first recorder. A call to the second would add another
        // enter, and a deactivated ball must not hear its own exit either.
        EXPECT_EQ(s.hooksOf("Ball"), (std::vector<std::string>{"enter(Volume)"}));
        // The other side still hears of a ball that is only on its way out, not of a freed one.
        std::vector<std::string> volumeHooks;
        // This gives three different lists: destroy leaves only the enter, destroyImmediate leaves
        // nothing, and deactivate leaves the enter followed by an exit.
        if (c.deferred) volumeHooks.push_back("enter(Ball)");
        if (std::string(c.name) == "deactivate") volumeHooks.push_back("exit(Ball)");
        EXPECT_EQ(s.hooksOf("Volume"), volumeHooks);
    }
}

}  // namespace
}  // namespace cb::test
