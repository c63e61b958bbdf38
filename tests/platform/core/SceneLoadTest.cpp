// Scene loads take effect at the end of the frame that asked; background loads hold at 0.9.
#include <gtest/gtest.h>

#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"
#include "platform/core/SceneSingleton.h"
#include "tests/support/HookRecorder.h"

namespace cb {
namespace {

using Calls = std::vector<std::string>;

// Scenes made in code: each has one object named after the scene, carrying a recorder, which acts
// through `hooks[name]` when one is given.
struct Loader {
    // Declared before the engine, so it is destroyed after the engine and the objects in it.
    test::HookJournal journal;
    Engine engine;
    int builds = 0;
    std::vector<std::string> built;
    // Read when a scene is built, so a handler has to be set before its scene is loaded. A name
    // without one gets an empty function.
    std::map<std::string, std::function<void(test::HookRecorder&, const std::string&, Collider*)>> hooks;
    Loader() {
        // The position in this list is the build index: Start is 0, Menu 1 and Level 2.
        engine.scenes().setBuildList({"Start", "Menu", "Level"});
        // The builder only makes the scene and hands it over; making it the active one is left to
        // the caller. It captures `this`, so a Loader must stay where it was constructed.
        engine.scenes().setBuilder([this](Engine& e, const std::string& name, int index) {
            ++builds;
            built.push_back(name);
            auto scene = std::make_unique<Scene>(e, name, index);
            BuildScope building(e);
            auto& o = e.createObjectIn(*scene, name);
            o.addComponent<test::HookRecorder>().onHook = hooks[name];
            // Closed by hand so that building is over before the scene moves into the return
            // value; the scope's destructor would run only after that.
            building.close();
            return scene;
        });
    }
};

TEST(SceneLoads, TakeEffectAtTheEndOfTheFrameAndTheLastRequestWins) {
    Loader l;
    ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
    // Empties the journal of Start's own loading, so the next take() holds just what the frame
    // does.
    l.journal.take();
    auto& starter = *l.engine.scene().find("/Start")->getComponent<test::HookRecorder>();
    starter.onHook = [&](test::HookRecorder&, const std::string& what, Collider*) {
        // The handler is called for the other hooks too; without this test the teardown would ask
        // for loads as well.
        if (what != "tick") return;
        l.engine.scenes().loadScene("Menu");
        l.engine.scenes().loadScene(2);  // the last request of the frame wins
    };
    l.engine.runFrame();
    // The asking scene still gets its whole frame, lateTick included, before it is torn down.
    // Level is created, enabled and started in that same frame but has its first tick in the next
    // one.
    EXPECT_EQ(l.journal.take(), (Calls{"Start.tick", "Start.lateTick", "Start.disabled", "Start.destroyed",
                                       "Level.created", "Level.enabled", "Level.started"}));
    EXPECT_EQ(l.engine.scene().name(), "Level");
    EXPECT_EQ(l.engine.scene().buildIndex(), 2);
    EXPECT_EQ(l.builds, 2) << "only the winning request is built";
    l.engine.runFrame();
    EXPECT_EQ(l.journal.take(), (Calls{"Level.tick", "Level.lateTick"}));
}

TEST(SceneLoads, ALoadAskedForByTheTeardownReplacesThePendingOneBeforeItIsBuilt) {
    Loader l;
    // The first request is pending when the teardown begins, and the second arrives during it.
    // Since the old scene goes before the new one is built, Menu can still be replaced at no cost.
    l.hooks["Start"] = [&](test::HookRecorder&, const std::string& what, Collider*) {
        if (what == "tick") l.engine.scenes().loadScene("Menu");
        if (what == "disabled") l.engine.scenes().loadScene("Level");
    };
    ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
    l.journal.take();
    l.engine.runFrame();
    EXPECT_EQ(l.journal.take(), (Calls{"Start.tick", "Start.lateTick", "Start.disabled", "Start.destroyed",
                                       "Level.created", "Level.enabled", "Level.started"}));
    EXPECT_EQ(l.engine.scene().name(), "Level");
    EXPECT_EQ(l.built, (std::vector<std::string>{"Start", "Level"})) << "the replaced scene is never built";
    l.engine.runFrame();
    EXPECT_EQ(l.journal.take(), (Calls{"Level.tick", "Level.lateTick"}));
    // The replaced request must not linger and load Menu later.
    EXPECT_FALSE(l.engine.scenes().hasPendingWork());
}

TEST(SceneLoads, ALoadAskedForByTheNewScenesCreatedHookTakesEffectAtTheEndOfThatFrame) {
    Loader l;
    l.hooks["Menu"] = [&](test::HookRecorder&, const std::string& what, Collider*) {
        if (what == "created") l.engine.scenes().loadScene("Level");
    };
    ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
    l.engine.scenes().loadScene("Menu");
    l.journal.take();
    l.engine.runFrame();
    // Menu is enabled and started in full before it is torn down for Level, but it never ticks:
    // both loads belong to the end of one frame.
    EXPECT_EQ(l.journal.take(), (Calls{"Start.tick", "Start.lateTick", "Start.disabled", "Start.destroyed",
                                       "Menu.created", "Menu.enabled", "Menu.started", "Menu.disabled",
                                       "Menu.destroyed", "Level.created", "Level.enabled", "Level.started"}));
    EXPECT_EQ(l.engine.scene().name(), "Level");
    EXPECT_FALSE(l.engine.scenes().hasPendingWork());
}

TEST(SceneLoads, ASceneThatAlwaysAsksForAnotherLoadsAChainAFrameAndNeverHangs) {
    Loader l;
    l.hooks["Menu"] = [&](test::HookRecorder&, const std::string& what, Collider*) {
        if (what == "created") l.engine.scenes().loadScene("Menu");
    };
    ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
    l.engine.scenes().loadScene("Menu");
    LogCapture capture;
    l.engine.runFrame();
    // One build for Start, then eight for Menu: a frame carries out at most eight loads in a row
    // and leaves the next request pending.
    EXPECT_EQ(l.builds, 1 + 8);
    EXPECT_TRUE(capture.contains("scene loads keep asking for more; 'Menu' waits for the next frame"));
    l.engine.runFrame();
    // The request left over is taken up without being asked for again, and brings eight more
    // builds.
    EXPECT_EQ(l.builds, 1 + 16);
}

TEST(SceneLoads, ReloadingTheActiveSceneBuildsItAfresh) {
    Loader l;
    l.engine.scenes().loadNow("Menu");
    SceneObject* before = l.engine.scene().find("/Menu");
    // A weak handle, which can be tested after the reload; the raw pointer above must not be used
    // once the old scene is gone.
    Ref<SceneObject> old(before);
    l.engine.scenes().reloadActiveScene();
    l.engine.runFrame();
    EXPECT_EQ(l.engine.scene().name(), "Menu");
    EXPECT_FALSE(old) << "the old scene's objects are gone";
}

TEST(SceneLoads, BackgroundLoadHeldBackStandsAtNinetyPercentUntilAllowed) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    auto load = l.engine.scenes().loadSceneAsync("Menu");
    // Has to be set before the next frame ends, or the load would activate there, as the direct
    // one further down does.
    load->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(load->progress, 0.0f);
    for (int i = 0; i < 5; ++i) {
        l.engine.runFrame();
        EXPECT_FLOAT_EQ(load->progress, 0.9f);
        EXPECT_FALSE(load->isDone);
        EXPECT_EQ(l.engine.scene().name(), "Start");
    }
    load->allowSceneActivation = true;
    l.engine.runFrame();
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_EQ(l.engine.scene().name(), "Menu");
    // Start and Menu once each: the frames spent held back do not build the scene again.
    EXPECT_EQ(l.builds, 2);

    auto direct = l.engine.scenes().loadSceneAsync(2);
    l.engine.runFrame();
    EXPECT_TRUE(direct->isDone) << "a background load not held back is done at the end of its frame";
    EXPECT_EQ(l.engine.scene().name(), "Level");
}

TEST(SceneLoads, ABackgroundLoadReplacedByALaterOneReadsDoneAndCancelled) {
    const struct {
        const char* name;
        bool heldAFrameFirst;  // replaced while held back at 0.9, or while still pending
    } cases[] = {{"held back", true}, {"pending", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loader l;
        l.engine.scenes().loadNow("Start");
        auto first = l.engine.scenes().loadSceneAsync("Menu");
        // Held back in both cases, so that the first load cannot activate before it is replaced.
        first->allowSceneActivation = false;
        if (c.heldAFrameFirst) {
            l.engine.runFrame();
            EXPECT_FLOAT_EQ(first->progress, 0.9f);
            EXPECT_FALSE(first->isDone);
        }
        auto second = l.engine.scenes().loadSceneAsync("Level");
        l.engine.runFrame();
        EXPECT_EQ(l.engine.scene().name(), "Level");
        EXPECT_TRUE(second->isDone);
        EXPECT_FALSE(second->cancelled);
        EXPECT_TRUE(first->isDone) << "a routine polling it ends";
        // isDone alone does not tell a finished load from a replaced one; this flag does.
        EXPECT_TRUE(first->cancelled);
        EXPECT_FALSE(l.engine.scenes().hasPendingWork());
        // Permission given after the replacement must not revive the load.
        first->allowSceneActivation = true;
        l.engine.runFrame();
        EXPECT_EQ(l.engine.scene().name(), "Level") << "the replaced load never activates";
    }
}

TEST(SceneLoads, UnknownScenesAreLoggedAndTheCurrentSceneStays) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    LogCapture capture;
    l.engine.scenes().loadScene("Nowhere");
    // The build list has three entries, so 7 is past its end. Both bad requests are logged, and
    // neither leaves a load that would tear Start down.
    l.engine.scenes().loadScene(7);
    l.engine.runFrame();
    EXPECT_EQ(l.engine.scene().name(), "Start");
    EXPECT_TRUE(capture.contains("scene 'Nowhere' is not in the build list"));
    EXPECT_TRUE(capture.contains("no scene at build index 7"));
}

TEST(SceneLoads, GameStaticsSurviveAndSingletonHandlesEmpty) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    // A handle kept across the load, as game code might keep one in a static.
    Ref<test::HookRecorder> cached(l.engine.scene().findFirst<test::HookRecorder>(true));
    ASSERT_TRUE(cached);
    l.engine.scenes().loadScene("Menu");
    l.engine.runFrame();
    EXPECT_FALSE(cached) << "a weak handle to the old scene reads empty";
    EXPECT_EQ(l.engine.scene().findFirst<test::HookRecorder>(true)->object().name(), "Menu");
}

TEST(SceneLoads, InstanceFindsTheFirstActiveOneAndSearchesAgainAfterALoad) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    test::HookRecorder* first = SceneSingleton<test::HookRecorder>::get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Start");
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::get(), first);
    l.engine.scenes().loadScene("Level");
    l.engine.runFrame();
    ASSERT_NE(SceneSingleton<test::HookRecorder>::get(), nullptr);
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::get()->object().name(), "Level");
    SceneSingleton<test::HookRecorder>::get()->object().setActive(false);
    // Drops the remembered instance, so the next get() has to search, and the search passes over
    // the recorder on the inactive object.
    SceneSingleton<test::HookRecorder>::forget();
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::get(), nullptr) << "inactive objects do not count";
}

TEST(SceneLoads, TheCachedInstanceIsTheOneFoundWhileItsSceneLasts) {
    Loader l;
    // The remembered instance is static and outlasts a test, so it is cleared first to make the
    // null below meaningful.
    SceneSingleton<test::HookRecorder>::forget();
    l.engine.scenes().loadNow("Start");
    // cached() only reads what an earlier get() found and does not search, so it gives null
    // although the scene has a recorder.
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::cached(l.engine), nullptr) << "nothing was asked yet";
    test::HookRecorder* first = SceneSingleton<test::HookRecorder>::get(l.engine);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::cached(l.engine), first);
    // A second engine alive at the same time: what was found for the first must not be given out
    // for it.
    Engine other;
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::cached(other), nullptr) << "another engine's is not this one's";
    l.engine.scenes().loadScene("Level");
    l.engine.runFrame();
    EXPECT_EQ(SceneSingleton<test::HookRecorder>::cached(l.engine), nullptr) << "gone with its scene";
    SceneSingleton<test::HookRecorder>::forget();
}

class Director : public Component {};

// Asks for `Instance` from its created hook, as the directors' level objects do.
class EarlyAsker : public Component {
public:
    Director* found = nullptr;
    // Runs during the scene's activation, so the search has to see objects that were added after
    // this one.
    void onCreated() override { found = SceneSingleton<Director>::get(); }
};

TEST(SceneLoads, InstanceAskedWhileTheSceneLoadsFindsTheFirstActiveOneLaterInTheFile) {
    Engine engine;
    SceneSingleton<Director>::forget();
    auto scene = std::make_unique<Scene>(engine, "Level", 0);
    // While this is open, components are added without their created hooks running; otherwise the
    // asker would search before any Director exists.
    BuildScope building(engine);
    auto& asker = engine.createObjectIn(*scene, "Asker").addComponent<EarlyAsker>();
    auto& hidden = engine.createObjectIn(*scene, "Hidden");
    // Makes the Director placed under it inactive through its parent. That one comes first in the
    // scene, so a search that looked only at the object's own state would pick it.
    hidden.setActive(false);
    engine.createObjectIn(*scene, "Director", &hidden).addComponent<Director>();
    auto& holder = engine.createObjectIn(*scene, "Holder");
    // Also a child, so the search has to go below the top-level objects to find it.
    auto& director = engine.createObjectIn(*scene, "Director", &holder).addComponent<Director>();
    building.close();
    SceneAssembly::activateScene(engine, std::move(scene));
    EXPECT_EQ(asker.found, &director);
    SceneSingleton<Director>::forget();
}

}  // namespace
}  // namespace cb
