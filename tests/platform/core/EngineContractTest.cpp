// The engine contract: hook order at load and on activation, changes made during a tick, time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/SceneAssembly.h"
#include "tests/support/HookRecorder.h"

namespace cb {
namespace {

using test::HookJournal;
using test::HookRecorder;
using Calls = std::vector<std::string>;

// Builds objects the way a scene load does: no hooks until the creation pass.
struct BuiltScene {
    HookJournal journal;  // first, so it outlives the engine's teardown hooks
    Engine engine;

    // The object is linked under its parent first and switched on or off second. Inside a
    // BuildScope neither step reaches a hook, so an object built inactive stays silent until its
    // first activation.
    SceneObject& object(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
        auto& o = engine.createObjectIn(engine.scene(), name, parent);
        o.setActive(active);
        return o;
    }
    // Outside a BuildScope the recorder gets created and enabled while it is being added, before
    // its label is set, so those two calls are logged under the object's name. Passing enabled as
    // false belongs inside a scope: there the flag is down before the creation pass, and the
    // component hears created alone.
    HookRecorder& probe(SceneObject& o, const std::string& label, bool enabled = true) {
        auto& p = test::addRecorder(o, journal, label);
        p.setEnabled(enabled);
        return p;
    }
};

// Pins the exact order of a load. A component gets created and enabled back to back, a parent's
// components before its children's. The disabled a2 is created but not enabled, and h hears
// nothing because its object is inactive.
TEST(EngineContract, LoadRunsCreatedAndEnabledPerComponentDepthFirstThenStarted) {
    BuiltScene s;
    BuildScope building(s.engine);
    auto& a = s.object("A");
    auto& b = s.object("B", &a);
    auto& hidden = s.object("Hidden", &a, false);
    auto& c = s.object("C");
    s.probe(a, "a1");
    s.probe(a, "a2", false);
    s.probe(b, "b");
    s.probe(hidden, "h");
    s.probe(c, "c");
    building.close();
    // The start pass runs once, after the creation pass of the last root, so a started hook finds
    // the components of all roots already created. Starting root by root would put a1.started
    // before c.created.
    for (SceneObject* root : s.engine.scene().roots()) SceneAssembly::creationPass(s.engine, *root);
    SceneAssembly::startPass(s.engine);

    EXPECT_EQ(s.journal.take(), (Calls{"a1.created", "a1.enabled", "a2.created", "b.created", "b.enabled", "c.created",
                                       "c.enabled", "a1.started", "b.started", "c.started"}));

    // The start pass has already started these components, so the frame only ticks them. All the
    // ticks come before the first lateTick, and the disabled a2 gets neither.
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(), (Calls{"a1.tick", "b.tick", "c.tick", "a1.lateTick", "b.lateTick", "c.lateTick"}));

    hidden.setActive(true);  // first activation creates it, immediately
    EXPECT_EQ(s.journal.take(), (Calls{"h.created", "h.enabled"}));
    // The frame starts h before anyone ticks, so it ticks in the same frame. It ticks last,
    // although Hidden stands before C in the tree: a component that comes late joins at the end.
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(), (Calls{"h.started", "a1.tick", "b.tick", "c.tick", "h.tick", "a1.lateTick",
                                       "b.lateTick", "c.lateTick", "h.lateTick"}));
}

TEST(EngineContract, DeactivationDisablesTheSubtreeAtOnceAndReactivationDoesNotStartAgain) {
    BuiltScene s;
    auto& parent = s.object("P");
    auto& child = s.object("C", &parent);
    s.probe(parent, "p");
    s.probe(child, "c");
    // Gets the started hooks and the first ticks out of the way. The take() that follows throws
    // them out, so the next expectation sees only what the deactivation causes.
    s.engine.runFrame();
    s.journal.take();

    parent.setActive(false);
    EXPECT_EQ(s.journal.take(), (Calls{"p.disabled", "c.disabled"}));
    // Activity has two parts: the child's own flag stays on while the inactive parent switches it
    // off in the hierarchy. That kept flag is what brings the child back when the parent returns.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    s.engine.runFrame();
    EXPECT_TRUE(s.journal.take().empty());

    parent.setActive(true);
    EXPECT_EQ(s.journal.take(), (Calls{"p.enabled", "c.enabled"}));
    // No started here: it belongs to a component's first start, while enabled and disabled come
    // with each change of activity.
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(), (Calls{"p.tick", "c.tick", "p.lateTick", "c.lateTick"}));
}

TEST(EngineContract, ChangesDuringATickTakeEffectAsTheContractSays) {
    BuiltScene s;
    auto& a = s.object("A");
    auto& b = s.object("B");
    auto& first = s.probe(a, "a");
    s.probe(b, "b");
    s.engine.runFrame();
    s.journal.take();

    // During a's tick: b is deactivated (no tick for it this frame), a new object is spawned
    // (first ticks next frame) and a is destroyed (gone at the end of the frame).
    SceneObject* spawned = nullptr;
    // The function is called for every hook of a, including the lateTick, disabled and destroyed
    // that follow, so it filters by name and acts once. It holds references to locals that go
    // before the engine does, which works because a is destroyed within the first frame.
    bool done = false;
    first.onHook = [&](HookRecorder& self, const std::string& what, Collider*) {
        if (what != "tick" || done) return;
        done = true;
        // b comes after a in the tick order, so its tick for this frame is still ahead and is
        // dropped. Its disabled hook runs inside this call.
        b.setActive(false);
        // No scope is open, so the recorder is created and enabled at once, even in mid-tick. The
        // object and the label share the name "n" because those first two calls are logged under
        // the object's name.
        spawned = &s.engine.createObject("n");
        s.probe(*spawned, "n");
        // Only marks the object. a still gets its lateTick, and disabled and destroyed follow at
        // the end of the frame.
        self.object().destroy();
    };
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(),
              (Calls{"a.tick", "b.disabled", "n.created", "n.enabled", "a.lateTick", "a.disabled", "a.destroyed"}));
    EXPECT_EQ(s.engine.scene().findByName("A"), nullptr);

    // n was too late for the start step of the frame it was spawned in, so it starts here. b is
    // silent because it is still inactive.
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(), (Calls{"n.started", "n.tick", "n.lateTick"}));
}

TEST(EngineContract, ABuildScopeHoldsHooksBackUntilTheOutermostOneCloses) {
    BuiltScene s;
    {
        BuildScope outer(s.engine);
        {
            BuildScope inner(s.engine);
            // If the inner scope's end released the hooks, inner would log created and enabled
            // here, and the check that the journal is empty would fail.
            s.probe(s.object("Inner"), "inner");
        }
        EXPECT_TRUE(s.engine.building()) << "an inner scope leaves the outer one open";
        s.probe(s.object("Outer"), "outer");
        outer.close();
        EXPECT_FALSE(s.engine.building());
        outer.close();  // once only: a second close leaves a scope opened later alone
        // The third close() comes while this scope is the only one open. If each call to
        // outer.close() counted, it would take the number of open scopes from one to zero and
        // building() would turn false under the later scope.
        BuildScope later(s.engine);
        outer.close();
        EXPECT_TRUE(s.engine.building());
    }
    // Leaving the block ends the later scope through its destructor. The destructor of outer runs
    // as well and must change nothing, since that scope was closed by hand.
    EXPECT_FALSE(s.engine.building());
    EXPECT_TRUE(s.journal.take().empty()) << "what was built waits for its creation pass";

    // Left by an exception, a scope still closes: what is added next gets its hooks at once.
    try {
        // Nothing calls close() on this path. Unwinding runs the destructor, and without that the
        // engine would stay in building mode and the recorder added below would hear nothing.
        BuildScope scope(s.engine);
        s.object("Half");
        throw std::runtime_error("the build gave up");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(s.engine.building());
    s.engine.runFrame();
    s.journal.take();
    // The label is "after" but the expected calls say "After": the hooks ran during the add,
    // before the label was given.
    s.probe(s.object("After"), "after");
    EXPECT_EQ(s.journal.take(), (Calls{"After.created", "After.enabled"}));
}

TEST(EngineContract, SetActiveInsideHooksIsSafe) {
    BuiltScene s;
    // The scope gives the test time to set onHook. Without it the enabled hook would have run
    // inside probe(), before there was a function to react to it.
    BuildScope building(s.engine);
    auto& a = s.object("a");
    auto& p = s.probe(a, "a");
    building.close();
    // Deactivating itself from its own enabled hook: it is left disabled and inactive.
    p.onHook = [](HookRecorder& self, const std::string& what, Collider*) {
        if (what == "enabled") self.object().setActive(false);
    };
    // The disabled call is nested in the enabled one. The pass must notice the change when the
    // hook returns and not leave the component marked live or waiting to start.
    SceneAssembly::creationPass(s.engine, a);
    EXPECT_EQ(s.journal.take(), (Calls{"a.created", "a.enabled", "a.disabled"}));
    EXPECT_FALSE(a.activeInHierarchy());
    EXPECT_FALSE(p.live());
    s.engine.runFrame();
    EXPECT_TRUE(s.journal.take().empty()) << "an inactive component neither starts nor ticks";
}

TEST(EngineContract, DisabledComponentStartsOnlyOnceEnabled) {
    BuiltScene s;
    BuildScope building(s.engine);
    auto& a = s.object("A");
    auto& p = s.probe(a, "a", false);
    building.close();
    SceneAssembly::creationPass(s.engine, a);
    // A whole frame passes without started, so being created is not enough to be started.
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(), (Calls{"a.created"}));
    // The enabled hook runs inside this call. started waits for the next frame, where it comes
    // ahead of the first tick.
    p.setEnabled(true);
    s.engine.runFrame();
    EXPECT_EQ(s.journal.take(), (Calls{"a.enabled", "a.started", "a.tick", "a.lateTick"}));
}

TEST(EngineContract, ReparentingKeepsTheWorldPoseAndUpdatesActivity) {
    Engine engine;
    auto& parent = engine.createObject("Parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    auto& child = engine.createObject("Child");
    child.transform().setPosition({10, 0, 5});
    // Setting the parent recomputes the local pose so that the world pose stays. The 5 units
    // between the two become 2.5 in the parent's doubled space, and the local scale becomes 1 / 2
    // = 0.5.
    child.setParent(&parent);
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    EXPECT_NEAR(child.transform().localScale().x, 0.5f, 1e-5);
    EXPECT_EQ(parent.child(0), &child);
    EXPECT_EQ(parent.find("Child"), &child);

    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag was on all along, so leaving the inactive parent makes it active again
    // without a setActive call.
    child.setParent(nullptr);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(parent.childCount(), 0u);
    // An index past the end gives null, here 3 with no children left.
    EXPECT_EQ(parent.child(3), nullptr);
}

TEST(EngineContract, TimeScaleChangesTheNextFrameNotThisOne) {
    Engine engine;
    engine.runFrame(0.1);
    EXPECT_DOUBLE_EQ(engine.time().time(), 0.1);
    // The frame's delta is fixed when the frame begins, so it still reads 0.1 after this. The next
    // frame adds 0.1 * 0 to game time, while real time goes to 0.2 and the frame is still counted.
    engine.time().setTimeScale(0);
    EXPECT_FLOAT_EQ(engine.time().deltaTime(), 0.1f);
    engine.runFrame(0.1);
    EXPECT_DOUBLE_EQ(engine.time().time(), 0.1);
    EXPECT_DOUBLE_EQ(engine.time().realTime(), 0.2);
    EXPECT_EQ(engine.time().frameCount(), 2u);
}

TEST(EngineContract, FixedStepsFollowGameTime) {
    struct Counter : EngineSystem {
        int steps = 0;
        void fixedStep(double) override { ++steps; }
    } counter;
    Engine engine;
    engine.addSystem(counter);
    for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60.0);
    // Sixty frames of 1/60 s make 1 s, and 50 steps in 1 s means a step of 0.02 s. Time left over
    // from a frame has to be carried on, since 1/60 s is shorter than one step.
    EXPECT_EQ(counter.steps, 50);  // one second of game time
    engine.time().setTimeScale(0);
    for (int i = 0; i < 60; ++i) engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(counter.steps, 50);
    engine.time().setTimeScale(2);
    // 0.5 s at scale 2 is 1 s of game time, so this single frame has to run 50 steps to reach 100.
    engine.runFrame(0.5);
    EXPECT_EQ(counter.steps, 100);
}

TEST(EngineContract, PhysicsStepsFollowTheFramesGameDeltaWhateverAStartedHookDoesToTheScale) {
    struct Counter : EngineSystem {
        int steps = 0;
        void fixedStep(double) override { ++steps; }
    };
    // With a step of 0.02 s, a 0.1 s frame at scale 1 gives 5 steps and at scale 0 none. The later
    // 2 s give 0, 2 / 0.02 = 100 or 4 / 0.02 = 200 steps at the scale the hook set.
    const struct {
        float scaleBefore;
        float scaleSetByHook;
        int stepsThatFrame;  // of a 0.1 s frame
        int stepsAfter;      // over the next 2 s
    } cases[] = {
        {1, 0, 5, 0},
        {0, 1, 0, 100},
        {1, 2, 5, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scaleBefore << " set to " << c.scaleSetByHook);
        HookJournal journal;
        Counter counter;
        Engine engine;
        engine.addSystem(counter);
        engine.time().setTimeScale(c.scaleBefore);
        auto& probe = test::addRecorder(engine.createObject("Pauser"), journal, "pauser");
        // started runs inside the frame below, when its delta is already settled. Steps and game
        // time must both use that delta; if the steps read the scale afresh, the first case would
        // give 0 instead of 5.
        probe.onHook = [&](HookRecorder&, const std::string& what, Collider*) {
            if (what == "started") engine.time().setTimeScale(c.scaleSetByHook);
        };
        engine.runFrame(0.1);
        EXPECT_EQ(counter.steps, c.stepsThatFrame);
        EXPECT_NEAR(engine.time().time(), 0.1 * c.scaleBefore, 1e-12);
        for (int i = 0; i < 20; ++i) engine.runFrame(0.1);
        EXPECT_EQ(counter.steps - c.stepsThatFrame, c.stepsAfter);
    }
}

TEST(EngineContract, CurrentIsTheNewestLiveEngineWhateverOrderEnginesGoIn) {
    // An engine made elsewhere may still be alive, so the expected value falls back to whatever
    // was current before, which may be null.
    Engine* before = Engine::current();
    // std::next_permutation gives all six orders only when it starts from the sorted one. The
    // do-while form tests that first order too.
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << "destroyed in the order " << order[0] << order[1] << order[2]);
        std::array<std::unique_ptr<Engine>, 3> engines;
        for (auto& e : engines) e = std::make_unique<Engine>();
        EXPECT_EQ(Engine::current(), engines[2].get());
        for (int gone : order) {
            engines[static_cast<std::size_t>(gone)].reset();
            // The array is in order of creation, so the last engine still held is the newest. With
            // the order 2, 0, 1 the current engine is number 1, then number 1 again, then the one
            // from before.
            Engine* newest = before;
            for (auto& e : engines)
                if (e) newest = e.get();
            ASSERT_EQ(Engine::current(), newest);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(EngineContract, SystemsFrameTickComesAfterTheTicksWithTheGameDelta) {
    struct Recorder : EngineSystem {
        HookJournal* journal = nullptr;
        // Starts at a value no frame delta takes, so the 0.0 expected from the paused frame cannot
        // be a leftover.
        double lastDelta = -1;
        void frameTick(double dt) override {
            journal->add("system", "frameTick");
            lastDelta = dt;
        }
    };
    HookJournal journal;  // made before the engine, so that they outlive its teardown
    Recorder recorder;
    recorder.journal = &journal;
    Engine engine;
    engine.addSystem(recorder);
    test::addRecorder(engine.createObject("A"), journal, "a");
    journal.take();
    engine.runFrame(0.1);
    EXPECT_EQ(journal.take(), (Calls{"a.started", "a.tick", "system.frameTick", "a.lateTick"}));
    EXPECT_DOUBLE_EQ(recorder.lastDelta, 0.1);
    engine.time().setTimeScale(0);
    engine.runFrame(0.1);
    EXPECT_DOUBLE_EQ(recorder.lastDelta, 0.0);  // still called while paused, with no time
}

TEST(EngineContract, HandlesReadEmptyOnceTheObjectIsGone) {
    Engine engine;
    auto& o = engine.createObject("Gone");
    Ref<SceneObject> ref(&o);
    EXPECT_EQ(ref.get(), &o);
    o.destroy();
    EXPECT_EQ(ref.get(), &o) << "destruction waits for the end of the frame";
    engine.runFrame();
    EXPECT_EQ(ref.get(), nullptr);
    // A new object may be given the storage of the old one. The old handle must stay empty even
    // then, so an address alone cannot decide whether it is valid.
    auto& again = engine.createObject("Reuses the slot");
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_NE(Ref<SceneObject>(&again).get(), nullptr);
}

// Only the engine changes what it keeps on objects, components and scenes: game code reads it
// through the public queries and cannot reach the rest, so no component can skip a hook by
// flipping a flag.
template <typename C>
concept ReachesComponentBookkeeping = requires(C& c, SceneObject& o) {
    c.state();
    c.attach(o, nullptr, 0u);
};
// The alternatives are joined with ||, so a single reachable function makes the concept true and
// breaks the assertion below.
template <typename O>
concept ReachesObjectBookkeeping = requires(O& o) {
    o.setActiveSelfFlag(true);
}
|| requires(O& o) { o.setActiveInHierarchyFlag(true); }
|| requires(O& o) { o.mutableComponents(); }
|| requires(O& o) { o.linkChild(&o, 0u); }
|| requires(O& o) { o.setParentLink(nullptr); };
template <typename S>
concept ReachesSceneBookkeeping = requires(S& s, SceneObject& o) {
    s.newObject(std::string(), nullptr, 0u);
}
|| requires(S& s, SceneObject& o) { s.freeObject(o); }
|| requires(S& s, SceneObject& o) { s.linkRoot(&o, 0u); };

// Access is checked while the template arguments are substituted, so a private member makes the
// concept false and is not a compile error. A name that does not exist does the same, so these
// names must follow the engine's.
static_assert(!ReachesComponentBookkeeping<Component>);
static_assert(!ReachesObjectBookkeeping<SceneObject>);
static_assert(!ReachesSceneBookkeeping<Scene>);

TEST(EngineContract, GameCodeReadsTheEnginesBookkeepingButOnlyTheEngineChangesIt) {
    BuiltScene s;
    auto& o = s.object("O");
    HookRecorder& p = s.probe(o, "p");
    // Added outside a scope, the component is created and live at once, but it is started only by
    // the next frame.
    EXPECT_TRUE(p.created() && p.live() && !p.started());
    s.engine.runFrame();
    EXPECT_TRUE(p.started());
    // The mask is compared as a whole, so a further bit would fail as well. created, enabled and
    // started are heard by the recorder without a bit here.
    EXPECT_EQ(p.hookMask(), hooks::Tick | hooks::LateTick | hooks::Trigger | hooks::Collision);
    o.destroy();
    EXPECT_TRUE(o.destroyPending() && !p.destroyPending()) << "the object goes, its components with it";
}

// A front end that caches per engine must tell an engine made where a destroyed one stood from it.
TEST(EngineContract, AnEngineMadeWhereADestroyedOneStoodHasANewSerial) {
    // Placement new into one buffer makes both engines share an address by construction, where the
    // heap would leave that to chance.
    alignas(Engine) unsigned char room[sizeof(Engine)];
    Engine* first = new (room) Engine();
    const std::uint64_t firstSerial = first->serial();
    // Placement new has no matching delete, so each engine in the buffer needs its destructor
    // called by hand, this one before the storage is used again.
    first->~Engine();
    Engine* second = new (room) Engine();
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    EXPECT_NE(second->serial(), firstSerial);
    Engine other;
    EXPECT_NE(other.serial(), second->serial());
    second->~Engine();
}

}  // namespace
}  // namespace cb
