// What a hook may do to the walk it is called from beyond changing objects: loads and teardowns
// at once are for between frames, a destroy asked while a scene loads goes before it starts,
// `Instance` answers from the asking engine and never with what is torn down, and a hook that
// throws is stopped there. What the contract refuses is logged naming the hook and the rule, and
// the sanitizer build stops the run there.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"
#include "platform/core/SceneSingleton.h"
#include "tests/support/HookRecorder.h"

namespace cb {
namespace {

using test::HookJournal;
using test::HookRecorder;
using Calls = std::vector<std::string>;
using Act = std::function<void(HookRecorder&, const std::string&, Collider*)>;

// Scenes made in code, each one object named after the scene carrying a recorder labelled with
// the scene's name, which acts through `hooks[name]`.
struct Loader {
    HookJournal journal;
    Engine engine;
    std::map<std::string, Act> hooks;
    Loader() {
        engine.scenes().setBuildList({"Start", "Menu"});
        engine.scenes().setBuilder([this](Engine& e, const std::string& name, int index) {
            auto scene = std::make_unique<Scene>(e, name, index);
            BuildScope building(e);
            auto& recorder = test::addRecorder(e.createObjectIn(*scene, name), journal, name);
            recorder.onHook = hooks[name];
            building.close();
            return scene;
        });
    }
};

// Runs `act` the first time the recorder hears `hook`.
Act onFirst(std::string hook, std::function<void(HookRecorder&)> act) {
    return [hook = std::move(hook), act = std::move(act), done = false](HookRecorder& self, const std::string& what,
                                                                        Collider*) mutable {
        if (done || what != hook) return;
        done = true;
        auto once = act;  // the act may take away the recorder, and this function with it
        once(self);
    };
}

struct Routines : Component {
    Routine afterAWhile(std::function<void()> act) {
        co_await waitSeconds(0.05);
        act();
    }
};

TEST(HookRules, LoadsAndTeardownsAtOnceAreRefusedFromInsideAFrameNamingTheHook) {
    // Where the request comes from: a tick, a created hook of the scene being loaded, a disabled
    // hook of the teardown, a delayed call, a routine.
    struct From {
        const char* name;
        const char* who;  // as the refusal names it
        std::function<void(Loader&, std::function<void()>)> arrange;
    };
    const From froms[] = {
        {"a tick", "onTick of /Start",
         [](Loader& l, std::function<void()> ask) {
             l.hooks["Start"] = onFirst("tick", [ask](HookRecorder&) { ask(); });
         }},
        {"a created hook while the scene loads", "onCreated of /Start",
         [](Loader& l, std::function<void()> ask) {
             l.hooks["Start"] = onFirst("created", [ask](HookRecorder&) { ask(); });
         }},
        {"a disabled hook of the teardown", "onDisabled of /Start",
         [](Loader& l, std::function<void()> ask) {
             l.hooks["Start"] = onFirst("disabled", [ask](HookRecorder&) { ask(); });
         }},
        {"a delayed call", "a delayed call",
         [](Loader& l, std::function<void()> ask) {
             l.hooks["Start"] = onFirst("started", [ask](HookRecorder& self) { self.invoke(0.01, ask); });
         }},
        {"a routine", "a routine",
         [](Loader& l, std::function<void()> ask) {
             l.hooks["Start"] = onFirst("started", [ask](HookRecorder& self) {
                 auto& r = self.object().addComponent<Routines>();
                 r.startRoutine(r.afterAWhile(ask));
             });
         }},
    };
    struct Ask {
        const char* operation;
        std::function<void(Loader&)> ask;
    };
    const Ask asks[] = {
        {"loadNow", [](Loader& l) { EXPECT_FALSE(l.engine.scenes().loadNow("Menu")); }},
        {"activateScene",
         [](Loader& l) { SceneAssembly::activateScene(l.engine, std::make_unique<Scene>(l.engine, "Elsewhere", 5)); }},
        {"tearDownScene", [](Loader& l) { SceneAssembly::tearDownScene(l.engine); }},
        {"runFrame", [](Loader& l) { l.engine.runFrame(); }},
    };
    for (const From& from : froms) {
        for (const Ask& ask : asks) {
            SCOPED_TRACE(std::string(ask.operation) + " from " + from.name);
            const std::string refusal = std::string(ask.operation) + " asked from .*" + from.who +
                                        ": scenes are loaded, activated and torn down at once, and frames run, only "
                                        "between frames";
            auto play = [&] {
                Loader l;
                from.arrange(l, [&l, &ask] { ask.ask(l); });
                LogCapture capture;
                ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
                for (int i = 0; i < 10; ++i) l.engine.runFrame();
                l.engine.scenes().loadScene("Menu");
                l.engine.runFrame();
                // Refused, and nothing else changed: each scene went through one whole life.
                EXPECT_TRUE(capture.contains(std::string(ask.operation) + " asked from ")) << ask.operation;
                EXPECT_EQ(l.engine.scene().name(), "Menu");
                for (const char* scene : {"Start"}) {
                    EXPECT_EQ(l.journal.count(scene, "created"), 1);
                    EXPECT_EQ(l.journal.count(scene, "enabled"), 1);
                    EXPECT_EQ(l.journal.count(scene, "started"), 1);
                    EXPECT_EQ(l.journal.count(scene, "disabled"), 1);
                    EXPECT_EQ(l.journal.count(scene, "destroyed"), 1);
                }
                EXPECT_EQ(l.journal.count("Menu", "created"), 1);
            };
#if CB_ASSERTIONS_ON
            EXPECT_DEATH(play(), refusal);
#else
            play();
#endif
        }
    }
}

TEST(HookRules, BetweenFramesLoadsAndTeardownsGoAheadAndATornDownSceneGivesNoHooks) {
    Loader l;
    ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
    l.engine.runFrame();
    SceneAssembly::tearDownScene(l.engine);
    EXPECT_EQ(l.journal.take(), (Calls{"Start.created", "Start.enabled", "Start.started", "Start.tick",
                                       "Start.lateTick", "Start.disabled", "Start.destroyed"}));
    // What is made, activated or called for in the torn-down scene gets nothing, and owes nothing.
    auto& late = l.engine.createObject("Late");
    auto& recorder = test::addRecorder(late, l.journal, "late");
    late.setActive(false);
    late.setActive(true);
    recorder.setEnabled(false);
    recorder.setEnabled(true);
    int calls = 0;
    recorder.invoke(0, [&calls] { ++calls; });
    LogCapture quiet;  // the refused routine is logged
    EXPECT_FALSE(recorder.startRoutine(l.engine.addComponent<Routines>(late).afterAWhile([] {})));
    for (int i = 0; i < 5; ++i) l.engine.runFrame();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(l.journal.take().empty());
    SceneAssembly::activateScene(l.engine, std::make_unique<Scene>(l.engine, "Next", 1));
    EXPECT_TRUE(l.journal.take().empty()) << "nothing of the torn-down scene is owed a hook";
    EXPECT_TRUE(l.engine.scenes().loadNow("Menu"));
    EXPECT_EQ(l.journal.take(), (Calls{"Menu.created", "Menu.enabled", "Menu.started"}));
}

TEST(HookRules, ADestroyAskedWhileTheSceneLoadsGoesBeforeAnythingOfItStarts) {
    // Asked by a created or enabled hook of the new scene, for a load between frames and for one
    // at the end of a frame; and by the created hook of an object spawned in a tick.
    for (const char* hook : {"created", "enabled"}) {
        for (bool atEndOfFrame : {false, true}) {
            SCOPED_TRACE(std::string(hook) + (atEndOfFrame ? ", loaded at the end of a frame" : ", loaded at once"));
            Loader l;
            l.hooks["Menu"] = onFirst(hook, [](HookRecorder& self) { self.object().destroy(); });
            ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
            l.journal.take();
            if (atEndOfFrame) {
                l.engine.scenes().loadScene("Menu");
                l.engine.runFrame();
            } else {
                ASSERT_TRUE(l.engine.scenes().loadNow("Menu"));
            }
            l.engine.runFrame();
            const Calls all = [&] {
                Calls out;
                for (const auto& c : l.journal.calls)
                    if (c.receiver == "Menu") out.push_back(c.hook);
                return out;
            }();
            EXPECT_EQ(all, (Calls{"created", "enabled", "disabled", "destroyed"}));
            EXPECT_EQ(l.engine.scene().find("/Menu"), nullptr);
        }
    }
    HookJournal journal;
    Engine engine;
    auto& spawner = test::addRecorder(engine.createObject("Spawner"), journal, "spawner");
    spawner.onHook = onFirst("tick", [&](HookRecorder&) {
        auto& spawned = engine.createObject("Spawned");
        auto& probe = spawned.addComponent<HookRecorder>();  // hears its created hook unlabelled
        probe.journal = &journal;
        spawned.destroy();
    });
    for (int i = 0; i < 3; ++i) engine.runFrame();
    EXPECT_EQ(journal.hooksOf("Spawned"), (Calls{"created", "enabled", "disabled", "destroyed"}));
}

class Director : public Component {};

// Asks for the director from its hooks, as level objects do.
class Asker : public Component {
public:
    std::map<std::string, Director*> found;
    void onStarted() override { found["started"] = SceneSingleton<Director>::get(); }
    void onTick() override { found["tick"] = SceneSingleton<Director>::get(); }
    void onDisabled() override { found["disabled"] = SceneSingleton<Director>::get(); }
    void onDestroyed() override { found["destroyed"] = SceneSingleton<Director>::get(); }
};

TEST(HookRules, TeardownHooksGetNoInstanceAndNeitherDoesADestroyUnderWay) {
    Engine engine;
    SceneSingleton<Director>::forget();
    auto& director = engine.createObject("Director").addComponent<Director>();
    auto& asker = engine.createObject("Asker").addComponent<Asker>();
    engine.runFrame();
    EXPECT_EQ(asker.found["started"], &director);
    EXPECT_EQ(asker.found["tick"], &director);
    EXPECT_EQ(SceneSingleton<Director>::cached(engine), &director);
    SceneAssembly::activateScene(engine, std::make_unique<Scene>(engine, "Next", 1));

    // What the teardown hooks found, read as the asker goes with its scene.
    std::map<std::string, Director*> found;
    struct Reporter : Asker {
        std::map<std::string, Director*>* out = nullptr;
        ~Reporter() override {
            if (out) *out = found;
        }
    };
    auto& d2 = engine.createObject("Director").addComponent<Director>();
    engine.createObject("Asker").addComponent<Reporter>().out = &found;
    engine.runFrame();
    EXPECT_EQ(found.size(), 0u);
    EXPECT_EQ(SceneSingleton<Director>::get(), &d2);
    SceneAssembly::activateScene(engine, std::make_unique<Scene>(engine, "Last", 2));
    EXPECT_EQ(found["disabled"], nullptr) << "torn down: an empty handle";
    EXPECT_EQ(found["destroyed"], nullptr);

    // A director whose destroy is under way is not handed out from the cache.
    auto& d3 = engine.createObject("Director").addComponent<Director>();
    auto& own = engine.createObject("Asker");
    own.setParent(&d3.object());
    auto& reporter = own.addComponent<Reporter>();
    reporter.out = &found;
    EXPECT_EQ(SceneSingleton<Director>::get(), &d3);
    engine.destroyImmediate(d3.object());
    EXPECT_EQ(found["destroyed"], nullptr);
    SceneSingleton<Director>::forget();
}

TEST(HookRules, EachEnginesHooksFindTheirOwnEnginesInstanceAndNoObjectIsParentedAcross) {
    SceneSingleton<Director>::forget();
    Engine older;
    auto& olderDirector = older.createObject("Director").addComponent<Director>();
    auto& olderAsker = older.createObject("Asker").addComponent<Asker>();
    Engine newer;
    auto& newerDirector = newer.createObject("Director").addComponent<Director>();
    auto& newerAsker = newer.createObject("Asker").addComponent<Asker>();
    for (int i = 0; i < 2; ++i) {
        older.runFrame();
        newer.runFrame();
    }
    EXPECT_EQ(olderAsker.found["started"], &olderDirector);
    EXPECT_EQ(olderAsker.found["tick"], &olderDirector) << "the older engine's hook finds its own engine's";
    EXPECT_EQ(newerAsker.found["tick"], &newerDirector);
    EXPECT_EQ(Engine::current(), &newer) << "outside any hook, the newest";

    // A hook of one engine that drives the other: the other's hooks find their own.
    struct Driver : Component {
        Engine* other = nullptr;
        SceneObject* toggle = nullptr;
        void onTick() override {
            if (!toggle) return;
            toggle->setActive(false);
            toggle->setActive(true);
        }
    };
    newerAsker.found.clear();
    auto& driver = older.createObject("Driver").addComponent<Driver>();
    driver.toggle = &newerAsker.object();
    struct EnabledAsker : Component {
        Director* found = nullptr;
        void onEnabled() override { found = SceneSingleton<Director>::get(); }
    };
    auto& enabledAsker = newerAsker.object().addComponent<EnabledAsker>();
    older.runFrame();
    older.runFrame();
    EXPECT_EQ(enabledAsker.found, &newerDirector);

    LogCapture capture;
    SceneObject& stranger = newer.createObject("Stranger");
    stranger.setParent(&olderAsker.object());
    EXPECT_EQ(stranger.parent(), nullptr) << "refused";
    EXPECT_TRUE(capture.contains("/Stranger: cannot be made a child of /Asker, an object of another engine"));
    newer.destroyImmediate(stranger);

    // Asked of the other engine, the object's own does it: nothing is left listed in the wrong one.
    driver.toggle = nullptr;
    older.destroyImmediate(newerAsker.object());
    older.destroy(newerDirector.object());
    newer.addComponent<Asker>(olderDirector.object());
    older.runFrame();
    newer.runFrame();
    EXPECT_EQ(newer.scene().findByName("Asker"), nullptr);
    EXPECT_EQ(newer.scene().findByName("Director"), nullptr);
    EXPECT_EQ(older.tickerCount(), 3u) << "the older engine's asker, driver and new asker";
    EXPECT_EQ(newer.tickerCount(), 0u);
    SceneSingleton<Director>::forget();
}

TEST(HookRules, AHookThatThrowsIsStoppedAtTheHookAndTheWalkGoesOn) {
    // P's children A and B; A's disabled hook throws inside the deactivation that C's tick asks
    // for, inside a try. The outer hook never sees it; B is still disabled.
    auto play = [] {
        HookJournal journal;
        Engine engine;
        auto& p = engine.createObject("P");
        auto& a = test::addRecorder(engine.createObject("A", &p), journal, "a");
        test::addRecorder(engine.createObject("B", &p), journal, "b");
        auto& c = test::addRecorder(engine.createObject("C"), journal, "c");
        a.onHook = [](HookRecorder&, const std::string& hook, Collider*) {
            if (hook == "disabled") throw std::runtime_error("out of cheese");
        };
        bool caught = false;
        c.onHook = onFirst("tick", [&](HookRecorder&) {
            try {
                p.setActive(false);
            } catch (...) {
                caught = true;
            }
        });
        LogCapture capture;
        engine.runFrame();
        engine.runFrame();
        EXPECT_FALSE(caught);
        EXPECT_EQ(journal.count("b", "disabled"), 1);
        EXPECT_TRUE(capture.contains("onDisabled of /P/A threw (out of cheese): hooks must not throw"));
    };
    // And a tick that throws: the pass goes on with the next component (in the sanitizer build,
    // the run stops at the first).
    auto tick = [] {
        HookJournal journal;
        Engine engine;
        auto& a = test::addRecorder(engine.createObject("A"), journal, "a");
        test::addRecorder(engine.createObject("B"), journal, "b");
        a.onHook = [](HookRecorder&, const std::string& hook, Collider*) {
            if (hook == "tick") throw 42;
        };
        // and a delayed call that throws: the step goes on with the next call
        int fired = 0;
        a.invoke(0, [] { throw std::runtime_error("late"); });
        a.invoke(0, [&fired] { ++fired; });
        LogCapture capture;
        engine.runFrame();
        engine.runFrame();
        EXPECT_EQ(fired, 1);
        EXPECT_TRUE(capture.contains("a delayed call threw (late)"));
        EXPECT_EQ(journal.count("a", "lateTick"), 2);
        EXPECT_EQ(journal.count("b", "tick"), 2);
        EXPECT_TRUE(capture.contains("onTick of /A threw (an exception that is not a std::exception)"));
    };
#if CB_ASSERTIONS_ON
    EXPECT_DEATH(play(), "onDisabled of /P/A threw \\(out of cheese\\): hooks must not throw");
    EXPECT_DEATH(tick(), "onTick of /A threw");
#else
    play();
    tick();
#endif
}

TEST(HookRules, ARoutineThatThrowsIsLoggedAndStopped) {
    struct Thrower : Component {
        int steps = 0;
        Routine run() {
            co_await waitSeconds(0.05);
            ++steps;
            throw std::runtime_error("no more");
        }
    };
    Engine engine;
    auto& thrower = engine.createObject("T").addComponent<Thrower>();
    LogCapture capture;
    thrower.startRoutine(thrower.run());
    for (int i = 0; i < 10; ++i) engine.runFrame();
    EXPECT_EQ(thrower.steps, 1);
    EXPECT_EQ(engine.routines().count(), 0u);
    EXPECT_TRUE(capture.contains("routine stopped by an exception: no more"));
}

}  // namespace
}  // namespace cb
