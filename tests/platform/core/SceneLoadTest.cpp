// Scene loads take effect at the end of the frame that asked; background loads hold at 0.9.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneSingleton.h"
#include "tests/support/Probe.h"

namespace cb {
namespace {

using Calls = std::vector<std::string>;

// Scenes made in code: each has one object named after the scene, carrying a probe.
struct Loader {
    test::Journal journal;
    Engine engine;
    int builds = 0;
    Loader() {
        engine.scenes().setBuildList({"Start", "Menu", "Level"});
        engine.scenes().setBuilder([this](Engine& e, const std::string& name, int index) {
            ++builds;
            auto scene = std::make_unique<Scene>(e, name, index);
            e.beginBuild();
            auto& o = e.createObjectIn(*scene, name);
            o.addComponent<test::Probe>();
            e.endBuild();
            return scene;
        });
    }
};

TEST(SceneLoads, TakeEffectAtTheEndOfTheFrameAndTheLastRequestWins) {
    Loader l;
    ASSERT_TRUE(l.engine.scenes().loadNow("Start"));
    l.journal.take();
    auto& starter = *l.engine.scene().find("/Start")->getComponent<test::Probe>();
    starter.onHook = [&](test::Probe&, const char* what) {
        if (std::string(what) != "tick") return;
        l.engine.scenes().loadScene("Menu");
        l.engine.scenes().loadScene(2);  // the last request of the frame wins
    };
    l.engine.runFrame();
    EXPECT_EQ(l.journal.take(), (Calls{"Start.tick", "Start.lateTick", "Start.disabled", "Start.destroyed",
                                       "Level.created", "Level.enabled", "Level.started"}));
    EXPECT_EQ(l.engine.scene().name(), "Level");
    EXPECT_EQ(l.engine.scene().buildIndex(), 2);
    EXPECT_EQ(l.builds, 2) << "only the winning request is built";
    l.engine.runFrame();
    EXPECT_EQ(l.journal.take(), (Calls{"Level.tick", "Level.lateTick"}));
}

TEST(SceneLoads, ReloadingTheActiveSceneBuildsItAfresh) {
    Loader l;
    l.engine.scenes().loadNow("Menu");
    SceneObject* before = l.engine.scene().find("/Menu");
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
    EXPECT_EQ(l.builds, 2);

    auto direct = l.engine.scenes().loadSceneAsync(2);
    l.engine.runFrame();
    EXPECT_TRUE(direct->isDone) << "a background load not held back is done at the end of its frame";
    EXPECT_EQ(l.engine.scene().name(), "Level");
}

TEST(SceneLoads, UnknownScenesAreLoggedAndTheCurrentSceneStays) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    LogCapture capture;
    l.engine.scenes().loadScene("Nowhere");
    l.engine.scenes().loadScene(7);
    l.engine.runFrame();
    EXPECT_EQ(l.engine.scene().name(), "Start");
    EXPECT_TRUE(capture.contains("scene 'Nowhere' is not in the build list"));
    EXPECT_TRUE(capture.contains("no scene at build index 7"));
}

TEST(SceneLoads, GameStaticsSurviveAndSingletonHandlesEmpty) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    Ref<test::Probe> cached(l.engine.scene().findFirst<test::Probe>(true));
    ASSERT_TRUE(cached);
    l.engine.scenes().loadScene("Menu");
    l.engine.runFrame();
    EXPECT_FALSE(cached) << "a weak handle to the old scene reads empty";
    EXPECT_EQ(l.engine.scene().findFirst<test::Probe>(true)->object().name(), "Menu");
}

TEST(SceneLoads, InstanceFindsTheFirstActiveOneAndSearchesAgainAfterALoad) {
    Loader l;
    l.engine.scenes().loadNow("Start");
    test::Probe* first = SceneSingleton<test::Probe>::get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Start");
    EXPECT_EQ(SceneSingleton<test::Probe>::get(), first);
    l.engine.scenes().loadScene("Level");
    l.engine.runFrame();
    ASSERT_NE(SceneSingleton<test::Probe>::get(), nullptr);
    EXPECT_EQ(SceneSingleton<test::Probe>::get()->object().name(), "Level");
    SceneSingleton<test::Probe>::get()->object().setActive(false);
    SceneSingleton<test::Probe>::forget();
    EXPECT_EQ(SceneSingleton<test::Probe>::get(), nullptr) << "inactive objects do not count";
}

}  // namespace
}  // namespace cb
