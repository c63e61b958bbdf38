// The plain loading screens and the splash's wait: fixed waits of game time, then build index 1.
#include <gtest/gtest.h>

#include "frontend/LOADING.h"
#include "frontend/LoadingScript.h"
#include "frontend/Splash.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;

// Builds a scene holding nothing but the screen under test. As a template with one signature, it
// can be stored in the table below as an ordinary function pointer.
template <typename Screen> void place(test::Stage& stage) {
    stage.build([](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Loading");
        o.addComponent<Screen>();
        return o;
    });
}

struct Case {
    const char* name;
    void (*make)(test::Stage&);
    double seconds;
};
// The waits are in seconds of game time, and both tests derive their run lengths from them, so a
// changed wait needs changing only here.
const Case kScreens[] = {
    {"LOADING", place<LOADING>, 3.0},
    {"LoadingScript", place<LoadingScript>, 5.0},
};

TEST(PlainLoadingScreens, LoadBuildIndexOneAfterTheirWait) {
    for (const auto& c : kScreens) {
        test::Stage stage;
        stage.emptyScenes({"Start", "Menu"});
        c.make(stage);
        // The wait is bracketed: for `LOADING` the screen still shows at 2.95 s and is gone by
        // 3.05 s. "Menu" is expected because build indices count from zero, which makes the second
        // scene listed index 1.
        stage.run(Seconds{c.seconds - 0.05});
        EXPECT_EQ(stage.sceneName(), "") << c.name << " still shows";
        stage.run(Seconds{0.1});
        EXPECT_EQ(stage.sceneName(), "Menu") << c.name;
    }
}

TEST(PlainLoadingScreens, TheirWaitCountsGameTime) {
    for (const auto& c : kScreens) {
        test::Stage stage;
        stage.emptyScenes({"Start", "Menu"});
        c.make(stage);
        stage.run(Seconds{1.0});
        stage.engine.time().setTimeScale(0);
        // Ten seconds is longer than either wait, so a wait on real time would have ended here.
        stage.run(Seconds{10.0});
        EXPECT_EQ(stage.sceneName(), "") << c.name << " waits while the game is paused";
        stage.engine.time().setTimeScale(1);
        // The second that passed before the pause still counts: `LOADING` needs 2 s more and gets
        // 2.1. If the pause had restarted the wait, the scene would not have changed by now.
        stage.run(Seconds{c.seconds - 1.0 + 0.1});
        EXPECT_EQ(stage.sceneName(), "Menu") << c.name;
    }
}

TEST(SplashWait, CountsGameTimeAndAPrivacyLinkIsNoAgreement) {
    test::Stage stage;
    stage.emptyScenes({"Splash", "Menu"});
    Splash* splash = nullptr;
    SceneObject* privacy = nullptr;
    SceneObject* picture = nullptr;
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Splash");
        // Both objects begin active, so it is the splash's start-up that hides the picture and
        // leaves the privacy panel up while no agreement is stored.
        privacy = &e.createObject("Privacy", &o);
        picture = &e.createObject("splashe", &o);
        splash = &o.addComponent<Splash>();
        splash->Privacy = privacy;
        splash->splashe = picture;
        splash->PrivacyPolicyURL = "https://cellblock.example.com/privacy";
        return o;
    });
    stage.run(Frames{1});
    EXPECT_TRUE(privacy->activeSelf());
    EXPECT_FALSE(picture->activeSelf());
    splash->Pivacy_policy();
    EXPECT_TRUE(stage.log.contains("web address opened: https://cellblock.example.com/privacy"));
    EXPECT_FALSE(stage.engine.prefs().hasKey("agree"));
    // This is longer than the 7 s wait that follows an agreement, so a wait begun at start-up or
    // by opening the link would have loaded the menu.
    stage.run(Seconds{10});
    EXPECT_EQ(stage.sceneName(), "") << "nothing loads before the agreement";

    splash->Agree();
    EXPECT_EQ(stage.engine.prefs().getInt("agree"), 1);
    EXPECT_FALSE(privacy->activeSelf());
    EXPECT_TRUE(picture->activeSelf());
    // Time is stopped right after the agreement, so none of the 20 s counts and the full wait
    // still lies ahead once the scale returns to 1.
    stage.engine.time().setTimeScale(0);
    stage.run(Seconds{20});
    EXPECT_EQ(stage.sceneName(), "");
    stage.engine.time().setTimeScale(1);
    // The two runs bracket the wait, with nothing loaded at 6.9 s and the menu there by 7.1 s.
    // `async` stays null for as long as the load has not begun.
    stage.run(Seconds{6.9});
    EXPECT_EQ(stage.sceneName(), "");
    EXPECT_EQ(splash->async, nullptr);
    stage.run(Seconds{0.2});
    EXPECT_EQ(stage.sceneName(), "Menu");
}

TEST(SplashWait, MoreAppsHandsOverItsAddressEvenWhenEmpty) {
    test::Stage stage;
    Splash* splash = nullptr;
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Splash");
        splash = &o.addComponent<Splash>();
        return o;
    });
    // The test assigns no address and runs no frame first. The handler still passes on what it
    // has, so the refusal shows up in the log instead of the press being silently dropped.
    splash->More_Apps();
    EXPECT_TRUE(stage.log.contains("web address refused"));
}

TEST(SplashWait, WithoutAWebOpenerALinkOpensNothingAndSaysSo) {
    // Declared before the engine, so it is destroyed after it and captures messages for the
    // engine's whole life.
    LogCapture log;
    Engine engine;  // no host: nothing provided
    SceneObject& o = engine.createObject("Splash");
    Splash& splash = o.addComponent<Splash>();
    splash.PrivacyPolicyURL = "https://cellblock.example.com/privacy";
    splash.Pivacy_policy();
    EXPECT_TRUE(log.contains("web address not opened: no web opener in this engine"));
    // The two texts do not overlap, since "not" stands between "address" and "opened" in the
    // first, so this check really rules out a reported opening.
    EXPECT_FALSE(log.contains("web address opened"));
    EXPECT_EQ(engine.service<WebOpener>(), nullptr) << "no opener is made behind the game's back";
}

}  // namespace
}  // namespace cb
