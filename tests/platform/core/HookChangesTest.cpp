// Walks over objects and components survive whatever the hooks they call change: each visits
// what stood when it began, once, and every component is disabled before it is destroyed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/SceneAssembly.h"
#include "tests/support/HookRecorder.h"

namespace cb {
namespace {

using test::HookJournal;
using test::HookRecorder;
using Calls = std::vector<std::string>;

struct Walks {
    HookJournal journal;  // first, so it outlives the engine's teardown hooks
    Engine engine;

    SceneObject& object(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
        auto& o = engine.createObjectIn(engine.scene(), name, parent);
        o.setActive(active);
        return o;
    }
    HookRecorder& probe(SceneObject& o, const std::string& label) { return test::addRecorder(o, journal, label); }
    // Builds with `make`, then loads what was built as a scene load does.
    void load(const std::function<void()>& make) {
        // Closing the scope before the passes matters: what a hook adds during them then gets its
        // own hooks at once, as in a running game.
        BuildScope building(engine);
        make();
        building.close();
        const auto roots = engine.scene().roots();
        for (SceneObject* root : roots) SceneAssembly::creationPass(engine, *root);
        SceneAssembly::startPass(engine);
    }
};

// Runs `act` once, the first time the recorder gets `hook`.
void onFirst(HookRecorder& probe, std::string hook, std::function<void(HookRecorder&)> act) {
    // The closure owns the hook name, the act and the done flag, and is mutable because it changes
    // that flag. What the act captures by reference must still be alive when the hook comes.
    probe.onHook = [hook = std::move(hook), act = std::move(act), done = false](
                       HookRecorder& self, const std::string& what, Collider*) mutable {
        if (done || hook != what) return;
        // Set before the act runs, because the act can bring the same hook on again. An act that
        // reactivates its object from disabled causes a second disabled, which would otherwise
        // recurse.
        done = true;
        // A copy: the act may take away the recorder, and this function with it.
        auto once = act;
        // Nothing of the recorder or of this closure may be used after this call, since the act
        // may have destroyed both.
        once(self);
    };
}

// The walks a hook can run inside, started on the object `target`.
enum class Walk { Deactivate, Activate, Destroy, Teardown };

void run(Walks& w, Walk walk, SceneObject& target) {
    switch (walk) {
        case Walk::Deactivate: target.setActive(false); break;
        case Walk::Activate: target.setActive(true); break;
        case Walk::Destroy:
            // destroy() only marks the object, so a frame has to run to carry it out. That is why
            // the expected calls of the destroy cases begin with ticks.
            target.destroy();
            w.engine.runFrame();
            break;
        case Walk::Teardown:
            // Putting another scene in place tears down the current one, so the target plays no
            // part here.
            SceneAssembly::activateScene(w.engine, std::make_unique<Scene>(w.engine, "Next", 1));
            break;
    }
}

struct ReparentCase {
    const char* name;
    Walk walk;
    const char* hook;  // the hook of C1 that moves C1 under the pool
    // Only what is heard during the walk. The journal is emptied just before it.
    Calls expected;
};

TEST(HookChanges, AChildMovedToAPoolByItsHookDoesNotMakeTheWalkSkipItsNextSibling) {
    // In the activation row c1 is enabled and at once disabled, because the pool it moves to is
    // inactive. In the destroy row it has left P before the destroyed hooks, so it survives. In
    // the teardown row it is destroyed anyway, since the pool belongs to the same scene. c2 is
    // visited in all four.
    const ReparentCase cases[] = {
        {"deactivation", Walk::Deactivate, "disabled", {"p.disabled", "c1.disabled", "c2.disabled"}},
        {"activation",
         Walk::Activate,
         "enabled",
         {"p.created", "p.enabled", "c1.created", "c1.enabled", "c1.disabled", "c2.created", "c2.enabled"}},
        {"destroy",
         Walk::Destroy,
         "disabled",
         {"p.tick", "c1.tick", "c2.tick", "p.lateTick", "c1.lateTick", "c2.lateTick", "p.disabled", "c1.disabled",
          "c2.disabled", "p.destroyed", "c2.destroyed"}},
        {"teardown",
         Walk::Teardown,
         "disabled",
         {"p.disabled", "c1.disabled", "c2.disabled", "p.destroyed", "c1.destroyed", "c2.destroyed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walks w;
        SceneObject* p = nullptr;
        SceneObject* c1 = nullptr;
        SceneObject* c2 = nullptr;
        SceneObject* pool = nullptr;
        w.load([&] {
            // For the activation walk P is loaded inactive, so its subtree hears nothing from the
            // load and gets created and enabled from the walk itself.
            p = &w.object("P", nullptr, c.walk != Walk::Activate);
            c1 = &w.object("C1", p);
            c2 = &w.object("C2", p);
            pool = &w.object("Pool", nullptr, false);
            w.probe(*p, "p");
            onFirst(w.probe(*c1, "c1"), c.hook, [&](HookRecorder& self) { self.object().setParent(pool); });
            w.probe(*c2, "c2");
        });
        w.engine.runFrame();
        w.journal.take();
        // The raw pointers may dangle after the walk. These handles read empty instead, so the
        // checks below can ask who is left.
        Ref<SceneObject> moved(c1);
        Ref<SceneObject> sibling(c2);

        run(w, c.walk, *p);
        EXPECT_EQ(w.journal.take(), c.expected);
        if (c.walk == Walk::Teardown) continue;
        ASSERT_TRUE(moved) << "the child moved to the pool stays";
        EXPECT_EQ(moved->parent(), pool);
        EXPECT_FALSE(moved->activeInHierarchy());
        // Empty after the destroy walk, because C2 went with P. After the other two walks it is
        // alive and shares P's activity.
        if (sibling) {
            EXPECT_EQ(sibling->activeInHierarchy(), c.walk == Walk::Activate);
            w.engine.runFrame();
            // After an activation the started hooks are still due and come first. c1 is missing
            // because it now sits in the inactive pool, and after a deactivation nobody is left to
            // tick.
            const Calls ticks = c.walk == Walk::Activate
                                    ? Calls{"p.started", "c2.started", "p.tick", "c2.tick", "p.lateTick", "c2.lateTick"}
                                    : Calls{};
            EXPECT_EQ(w.journal.take(), ticks) << "nothing under an inactive parent ticks";
        }
    }
}

TEST(HookChanges, ComponentsAddedByAHookGetOnlyTheHooksTheirObjectCallsForAndTheWalkGoesOn) {
    // The hook adds enough components to move the list it is walked from. (An added recorder writes
    // under its object's name: it gets its first hooks before it could be given a label.)
    const struct {
        // The added recorders show up only in the activation row, where O is active: eight pairs,
        // nested in a's enabled hook and ahead of b. In the other rows O is inactive or going, so
        // they are not created, and the destroy rows expect no destroyed for them either.
        const char* name;
        Walk walk;
        const char* hook;
        Calls expected;
    } cases[] = {
        {"deactivation", Walk::Deactivate, "disabled", {"a.disabled", "b.disabled"}},
        {"activation", Walk::Activate, "enabled", {"a.created", "a.enabled", "O.created", "O.enabled", "O.created",
                                                   "O.enabled", "O.created", "O.enabled", "O.created", "O.enabled",
                                                   "O.created", "O.enabled", "O.created", "O.enabled", "O.created",
                                                   "O.enabled", "O.created", "O.enabled", "b.created", "b.enabled"}},
        {"destroy",
         Walk::Destroy,
         "disabled",
         {"a.tick", "b.tick", "a.lateTick", "b.lateTick", "a.disabled", "b.disabled", "a.destroyed", "b.destroyed"}},
        {"teardown", Walk::Teardown, "disabled", {"a.disabled", "b.disabled", "a.destroyed", "b.destroyed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walks w;
        SceneObject* o = nullptr;
        w.load([&] {
            o = &w.object("O", nullptr, c.walk != Walk::Activate);
            onFirst(w.probe(*o, "a"), c.hook, [&](HookRecorder& self) {
                // The adds happen while the engine is walking this object's components. The walk
                // must neither lose its place when the list moves nor visit the newcomers a second
                // time.
                for (int i = 0; i < 8; ++i) w.probe(self.object(), "O");
            });
            w.probe(*o, "b");
        });
        w.engine.runFrame();
        w.journal.take();
        run(w, c.walk, *o);
        EXPECT_EQ(w.journal.take(), c.expected);
    }
}

TEST(HookChanges, ARootThatReparentsItselfWhileTheSceneLoadsSkipsNoOtherRoot) {
    const struct {
        const char* name;
        const char* mover;
        const char* newParent;
    } cases[] = {
        {"under an earlier root", "R2", "R1"},
        {"under a later root", "R1", "R3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walks w;
        // Built apart from the engine's current scene, so that activateScene() below performs the
        // load and calls the hooks.
        auto scene = std::make_unique<Scene>(w.engine, "Level", 0);
        BuildScope building(w.engine);
        for (const char* name : {"R1", "R2", "R3"}) {
            auto& root = w.engine.createObjectIn(*scene, name);
            auto& probe = test::addRecorder(root, w.journal, name);
            if (std::string(name) == c.mover) {
                // The unique_ptr is moved into activateScene() before the hook runs, so a captured
                // reference to it would be empty by then. The scene itself stays where it is, and
                // a plain pointer keeps working.
                Scene* s = scene.get();
                onFirst(probe, "created",
                        [s, &c](HookRecorder& self) { self.object().setParent(s->find(c.newParent)); });
            }
        }
        building.close();
        SceneAssembly::activateScene(w.engine, std::move(scene));
        // The same order holds for both cases. R2 under R1 must not be visited again as a child of
        // R1, and R1 leaving the root list must not make the walk step over R2.
        EXPECT_EQ(w.journal.take(), (Calls{"R1.created", "R1.enabled", "R2.created", "R2.enabled", "R3.created",
                                           "R3.enabled", "R1.started", "R2.started", "R3.started"}));
        w.engine.runFrame();
        EXPECT_EQ(w.journal.take(),
                  (Calls{"R1.tick", "R2.tick", "R3.tick", "R1.lateTick", "R2.lateTick", "R3.lateTick"}));
        // The mover is no longer found from the scene by its bare name, since it is not a root
        // now. It has to be found as a child of its new parent instead.
        EXPECT_EQ(w.engine.scene().find(c.mover), nullptr);
        ASSERT_NE(w.engine.scene().find(c.newParent), nullptr);
        EXPECT_NE(w.engine.scene().find(c.newParent)->findChild(c.mover), nullptr);
    }
}

TEST(HookChanges, AnObjectBroughtBackWhileItIsDestroyedIsDisabledAgainBeforeItIsDestroyed) {
    // P (recorder p) with child C (recorder c) is destroyed; one hook activates P again.
    const struct {
        const char* actor;
        const char* hook;
        // In the first row P comes back before the walk reached c, so c was not disabled yet and
        // gets no second enabled. In the second row c brings both back, and both are disabled
        // again, each right before its own destroyed. From a destroyed hook the activation has no
        // effect.
        Calls expected;
    } cases[] = {
        {"p", "disabled", {"p.disabled", "p.enabled", "p.disabled", "p.destroyed", "c.disabled", "c.destroyed"}},
        {"c",
         "disabled",
         {"p.disabled", "c.disabled", "p.enabled", "c.enabled", "p.disabled", "p.destroyed", "c.disabled",
          "c.destroyed"}},
        {"p", "destroyed", {"p.disabled", "c.disabled", "p.destroyed", "c.destroyed"}},
        {"c", "destroyed", {"p.disabled", "c.disabled", "p.destroyed", "c.destroyed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.actor) + " in its " + c.hook + " hook");
        Walks w;
        SceneObject* parent = nullptr;
        w.load([&] {
            parent = &w.object("P");
            auto& child = w.object("C", parent);
            auto& p = w.probe(*parent, "p");
            auto& probe = w.probe(child, "c");
            // Whichever recorder acts, it is P that is activated, so C's hook changes an ancestor
            // whose destruction is already under way.
            onFirst(std::string(c.actor) == "p" ? p : probe, c.hook, [&](HookRecorder&) { parent->setActive(true); });
        });
        w.engine.runFrame();
        w.journal.take();
        Ref<SceneObject> gone(parent);
        // At once, as a failed template spawn does; a deferred destroy ends in the same path.
        w.engine.destroyImmediate(*parent);
        EXPECT_EQ(w.journal.take(), c.expected);
        EXPECT_FALSE(gone);
        // A further frame has to stay silent. A start or tick still queued for the destroyed
        // components would show up here.
        w.engine.runFrame();
        EXPECT_TRUE(w.journal.take().empty());
    }
}

// What each receiver heard makes one whole life: created first; enabled and disabled in turn;
// started once and ticks only while enabled; destroyed at most once, after disabled, and
// nothing after it. A receiver named in `gone` lost its object: if it was created, it was
// destroyed. Returns the problems found, one a line.
std::string lifeProblems(const HookJournal& journal, const std::set<std::string>& gone) {
    struct Life {
        bool created = false, live = false, started = false, destroyed = false;
    };
    std::map<std::string, Life> lives;
    std::string out;
    for (const auto& call : journal.calls) {
        // Looking up a receiver for the first time makes a blank life, so the receivers need no
        // list beforehand.
        Life& l = lives[call.receiver];
        const std::string& h = call.hook;
        auto wrong = [&](const char* why) { out += call.receiver + "." + h + ": " + why + "\n"; };
        // Checked ahead of the chain and without returning, so a call after destroyed is reported
        // even if it would otherwise fit, and one call can give two lines.
        if (l.destroyed) wrong("after destroyed");
        if (h == "created") {
            if (l.created) wrong("created twice");
            l.created = true;
        } else if (!l.created) {
            // The chain ends here for such a call and leaves the state alone. An enabled before
            // created, for instance, gives this one problem and does not mark the receiver live.
            wrong("before created");
        } else if (h == "enabled") {
            if (l.live) wrong("enabled twice");
            l.live = true;
        } else if (h == "disabled") {
            if (!l.live) wrong("disabled while not enabled");
            l.live = false;
        } else if (h == "started") {
            if (l.started || !l.live) wrong("started twice or while not enabled");
            l.started = true;
        } else if (h == "tick" || h == "lateTick") {
            if (!l.live || !l.started) wrong("ticked while not enabled and started");
        } else if (h == "destroyed") {
            if (l.live) wrong("destroyed while enabled");
            l.destroyed = true;
        }
    }
    // A receiver that was not heard gets a blank life here and is passed over, so callers may name
    // recorders that exist only in some of their cases.
    for (const std::string& receiver : gone)
        if (lives[receiver].created && !lives[receiver].destroyed) out += receiver + ": gone without destroyed\n";
    return out;
}

// Waits until it is stopped, and then runs `onStop` from a local's destructor.
Routine waitToBeStopped(std::function<void()> onStop) {
    // The local lives in the coroutine's frame. Stopping the suspended routine destroys that
    // frame, which runs this destructor and with it onStop, in the middle of whatever stopped the
    // routine.
    struct Local {
        std::function<void()> onStop;
        ~Local() { onStop(); }
    } local{std::move(onStop)};
    // Far longer than the few frames the test runs, so the routine ends by being stopped and not
    // by the wait running out.
    co_await waitSeconds(1000);
}

// A recorder that has its label and what it does from the start, for hooks the add itself calls.
struct Added : HookRecorder {
    // addComponent<Added>() passes no arguments to the constructor, so the function to use is left
    // here beforehand.
    static inline std::function<void(HookRecorder&, const std::string&, Collider*)> next;
    Added() {
        label = "n";
        // Taking the function also empties the slot, so an Added made later does not inherit it.
        // The label is set here too, which keeps the whole life under one name from created on.
        onHook = std::exchange(next, nullptr);
    }
};

// The walks a hook that destroys at once may be called from. `O` (recorders a, then b) and its
// sibling `S` (recorder s) are children of `P` (recorder p).
enum class Around {
    Deactivation,
    Activation,
    SceneLoad,
    AddedComponent,
    ObjectDestroy,
    ComponentDestroy,
    Frame,
    StoppedRoutine
};
// Own destroys the object the acting recorder sits on. Parent destroys P, which also takes the
// sibling S.
enum class Target { Own, Parent };

// Runs fifteen walks with two targets each, thirty in all. The exact order of calls is left open;
// what is checked is who survives and that each recorder's calls form one whole life.
TEST(HookChanges, AHookThatDestroysItsOwnObjectOrAnAncestorAtOnceEndsItAndEveryLifeStaysWhole) {
    const struct {
        Around around;
        const char* hook;  // of the actor; "stopped" for a routine's local
    } walks[] = {
        {Around::Deactivation, "disabled"},
        {Around::Activation, "created"},
        {Around::Activation, "enabled"},
        {Around::SceneLoad, "created"},
        {Around::SceneLoad, "enabled"},
        {Around::AddedComponent, "created"},
        {Around::AddedComponent, "enabled"},
        {Around::ObjectDestroy, "disabled"},
        {Around::ObjectDestroy, "destroyed"},
        {Around::ComponentDestroy, "disabled"},
        {Around::ComponentDestroy, "destroyed"},
        {Around::Frame, "started"},
        {Around::Frame, "tick"},
        {Around::Frame, "lateTick"},
        {Around::StoppedRoutine, "stopped"},
    };
    for (const auto& walk : walks) {
        for (Target target : {Target::Own, Target::Parent}) {
            SCOPED_TRACE(testing::Message()
                         << "around " << static_cast<int>(walk.around) << ", " << walk.hook << " destroys "
                         << (target == Target::Own ? "its own object" : "its parent"));
            Walks w;
            SceneObject *p = nullptr, *o = nullptr, *sibling = nullptr;
            Ref<SceneObject> parent, own, other;
            HookRecorder* actor = nullptr;
            auto destroyTarget = [&](HookRecorder& self) {
                // The target is worked out before anything is destroyed. The recorder goes along
                // with its object, so self must not be used after the call below.
                SceneObject& gone = target == Target::Own ? self.object() : *self.object().parent();
                Ref<SceneObject> ref(&gone);
                w.engine.destroyImmediate(gone);
                // Gone at once, unless its destroy was under way already further up the stack.
                const bool underWay = walk.around == Around::ObjectDestroy && std::string(walk.hook) == "destroyed" &&
                                      target == Target::Own;
                if (!underWay) {
                    EXPECT_FALSE(ref);
                }
            };
            auto make = [&](Scene& scene) {
                p = &w.engine.createObjectIn(scene, "P");
                // Inactive only for the activation walk, so that the actor's created and enabled
                // hooks are saved for that walk and not used up by the load.
                p->setActive(walk.around != Around::Activation);
                o = &w.engine.createObjectIn(scene, "O", p);
                sibling = &w.engine.createObjectIn(scene, "S", p);
                parent = p;
                own = o;
                other = sibling;
                w.probe(*p, "p");
                actor = &w.probe(*o, "a");
                w.probe(*o, "b");
                w.probe(*sibling, "s");
                // In these two cases the act is triggered elsewhere: by the hooks of a component
                // added later, or by the destructor of a routine's local.
                if (walk.around != Around::AddedComponent && walk.around != Around::StoppedRoutine)
                    onFirst(*actor, walk.hook, destroyTarget);
            };
            if (walk.around == Around::SceneLoad) {
                // Here the hooks must fire during activateScene(), so the objects go into a scene
                // the engine does not hold yet.
                auto scene = std::make_unique<Scene>(w.engine, "Level", 0);
                BuildScope building(w.engine);
                make(*scene);
                building.close();
                SceneAssembly::activateScene(w.engine, std::move(scene));
            } else {
                // load() ends with the start pass, so an act waiting for started already runs in
                // here and the actor may be gone when this returns.
                w.load([&] { make(w.engine.scene()); });
            }
            if (walk.around == Around::StoppedRoutine) {
                HookRecorder* self = actor;
                // The pointer is captured by value because this block ends before the routine is
                // stopped. destroyTarget may be captured by reference, since it lives until the
                // end of the run.
                actor->startRoutine(waitToBeStopped([&, self] { destroyTarget(*self); }));
            }
            // Triggers the tick and lateTick acts. For the other walks it lets the recorders run a
            // normal frame first, so they are started when the walk reaches them.
            w.engine.runFrame();
            switch (walk.around) {
                case Around::Deactivation:
                case Around::StoppedRoutine: p->setActive(false); break;
                case Around::Activation: p->setActive(true); break;
                case Around::AddedComponent: {
                    // A recorder on no object, used only to have onFirst() build the run-once
                    // function. The function is then handed to the next Added, and it gets the
                    // recorder it acts on as an argument when it is called.
                    HookRecorder scratch;
                    onFirst(scratch, walk.hook, destroyTarget);
                    Added::next = std::move(scratch.onHook);
                    o->addComponent<Added>();
                    break;
                }
                case Around::ObjectDestroy: w.engine.destroy(*o); break;
                // Destroys just the component, while the act destroys the object around it, so the
                // component's own removal is overtaken from inside.
                case Around::ComponentDestroy: w.engine.destroy(*actor); break;
                case Around::SceneLoad:
                case Around::Frame: break;
            }
            // The first frame carries out destroys that wait for the end of a frame. The second
            // would let anything wrongly left in the engine's lists call a hook, which
            // lifeProblems() then reports as coming after destroyed.
            w.engine.runFrame();
            w.engine.runFrame();
            EXPECT_FALSE(own) << "the object is gone";
            EXPECT_EQ(static_cast<bool>(parent), target == Target::Own);
            EXPECT_EQ(static_cast<bool>(other), target == Target::Own) << "its sibling goes only with the parent";
            // "n" exists only in the added-component cases. Naming it in the others does no harm,
            // because a receiver that was not created is passed over.
            std::set<std::string> gone{"a", "b", "n"};
            if (target == Target::Parent) gone.insert({"p", "s"});
            // The journal is not emptied anywhere in this test, since a life can only be judged
            // from its created on.
            EXPECT_EQ(lifeProblems(w.journal, gone), "");
            if (other) {
                EXPECT_EQ(other->parent(), parent.get());
            }
            if (parent) {
                // P began with O and S. With O gone, exactly S must be left in its list of
                // children.
                EXPECT_EQ(parent->childCount(), 1u);
            }
        }
    }
}

TEST(HookChanges, ATeardownDestroyedHookThatDestroysAtOnceGivesNoComponentItsHooksTwice) {
    const struct {
        const char* name;
        const char* victim;  // destroyed at once from the destroyed hook of B's recorder
    } cases[] = {{"an earlier object", "A"}, {"its own object", "B"}, {"a later object", "C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Walks w;
        w.load([&] {
            for (const char* name : {"A", "B", "C"}) {
                auto& o = w.object(name);
                w.probe(o, std::string(name) + "1");
                // The act sits on the second recorder, so B1 has had its destroyed by then and B2
                // is in the middle of its own. A is already through, while C has been disabled but
                // still waits for destroyed.
                auto& second = w.probe(o, std::string(name) + "2");
                if (std::string(name) == "B")
                    onFirst(second, "destroyed",
                            [&](HookRecorder&) { w.engine.destroyImmediate(*w.engine.scene().find(c.victim)); });
            }
        });
        w.engine.runFrame();
        SceneAssembly::activateScene(w.engine, std::make_unique<Scene>(w.engine, "Next", 1));
        EXPECT_EQ(lifeProblems(w.journal, {"A1", "A2", "B1", "B2", "C1", "C2"}), "");
        for (const char* r : {"A1", "A2", "B1", "B2", "C1", "C2"}) {
            // lifeProblems() would accept disabled, enabled and disabled again as a proper life.
            // Counting rules that out, and also shows a receiver that missed one of the two hooks.
            EXPECT_EQ(w.journal.count(r, "disabled"), 1) << r;
            EXPECT_EQ(w.journal.count(r, "destroyed"), 1) << r;
        }
    }
}

}  // namespace
}  // namespace cb
