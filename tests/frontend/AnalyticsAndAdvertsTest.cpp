// Analytics events and interstitial requests: the names each tracked button sends, the advert
// panel, and that nothing reaches either service before the player has agreed.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "frontend/Constants.h"
#include "frontend/ShowIntersetial.h"
#include "frontend/Splash.h"
#include "frontend/firebase_script.h"
#include "platform/services/ConsentGate.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;

// Drives the tracked buttons, the advert panel and the consent gate on a test stage whose
// analytics and advert services count what reaches them. The integer preference "agree" links the
// tests: unset or zero stops every request, while any other integer lets it through. It counts at
// the moment of each request, so a test must store it before pressing a button or showing a panel.
// A request made too early is dropped, not queued.
struct Tracked {
    const char* op;
    const char* event;
};
// The event names follow no rule that could be computed from the operation: "Privacy_Policy" sends
// "Main_MenuPolicy_Policy" and "Vehicle_Selection" sends "Main_MenuVehicle_Select". Each pair is
// therefore spelled out and compared exactly. "Mode_Selection" is not listed because its event
// depends on the argument.
constexpr Tracked kTracked[] = {
    {"Play_Mainmenu", "Main_MenuPlay"},
    {"Rate_us", "Main_MenuRate_us"},
    {"MoreAPps", "Main_MenuMore_Apps"},
    {"Privacy_Policy", "Main_MenuPolicy_Policy"},
    {"Mainmenu_EXit", "Main_MenuMainMenu_Exit"},
    {"Exit_Yes", "Main_MenuExit_Yes"},
    {"Exit_No", "Main_MenuExit_No"},
    {"Charachter_Selection", "Main_MenuCharachter_Select"},
    {"Vehicle_Selection", "Main_MenuVehicle_Select"},
    {"Level_Selection", "Main_MenuLevel_Select"},
    {"Pause_home", "GamePlayPause_home"},
    {"Pause_Restart", "GamePlayPause_Restart"},
    {"Pause_Resume", "GamePlayPause_Resume"},
    {"Success_Home", "GamePlaySuccess_Home"},
    {"Success_Next", "GamePlaySuccess_Next"},
    {"Success_Restart", "GamePlaySuccess_Restart"},
    {"Fail_Restart", "GamePlayFail_Restart"},
    {"Fail_Home", "GamePlayFail_Home"},
};

// Builds one object carrying the tracker and leaves "agree" unset, so a test that expects events
// must call agree() first.
class Tracking : public ::testing::Test {
protected:
    void SetUp() override {
        stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& o = e.createObject("Analytics");
            tracker = &o.addComponent<firebase_script>();
            return o;
        });
    }
    // Calls an operation the way a button's binding does: by its registered name.
    void press(const char* op, Arg arg = {}) {
        const ClassInfo* info = ClassInfo::find("firebase_script");
        ASSERT_NE(info, nullptr);
        // A failed ASSERT leaves only this helper, not the test that called it; the count checked
        // afterwards then fails as well.
        const OpInfo* found = info->op(op);
        ASSERT_NE(found, nullptr) << op;
        found->call(*tracker, arg);
    }
    void agree() { stage.engine.prefs().setInt("agree", 1); }

    test::Stage stage;
    firebase_script* tracker = nullptr;
};

TEST_F(Tracking, EachTrackedButtonLogsExactlyItsOneEvent) {
    agree();
    for (const auto& t : kTracked) {
        // The count is taken anew for each button, so an operation that logs nothing or logs twice
        // fails under its own name.
        const std::size_t before = stage.analytics->count();
        press(t.op);
        EXPECT_EQ(stage.analytics->count(), before + 1) << t.op;
        EXPECT_EQ(stage.analytics->events().back().name, t.event) << t.op;
    }
}

TEST_F(Tracking, ModeSelectionAppendsTheBindingsTextToMainMenu) {
    agree();
    press("Mode_Selection", std::string("Mode1"));
    // An empty text still sends an event, the bare prefix "Main_Menu", and the space in "Mode 2"
    // is kept as it is.
    press("Mode_Selection", std::string(""));
    press("Mode_Selection", std::string("Mode 2"));
    ASSERT_EQ(stage.analytics->count(), 3u);
    EXPECT_EQ(stage.analytics->events()[0].name, "Main_MenuMode1");
    EXPECT_EQ(stage.analytics->events()[1].name, "Main_Menu");
    EXPECT_EQ(stage.analytics->events()[2].name, "Main_MenuMode 2");
}

TEST_F(Tracking, NothingIsSentBeforeTheConsentAndNothingIsHeldBackForLater) {
    // The pass without a stored value has to come first, because the second pass stores the 0. The
    // counts are totals for the stage, so both passes together must send nothing.
    for (bool stored : {false, true}) {
        if (stored) stage.engine.prefs().setInt("agree", 0);
        for (const auto& t : kTracked) press(t.op);
        press("Mode_Selection", std::string("Mode1"));
        ConsentGate::requestInterstitial(stage.engine);
        EXPECT_EQ(stage.analytics->count(), 0u) << (stored ? "agree 0" : "no agree");
        EXPECT_EQ(stage.adverts->count(), 0u) << (stored ? "agree 0" : "no agree");
    }
    // By now 38 events have been dropped, 19 in each pass. If they were held back, the count would
    // not be 0 here, nor 1 after the next press.
    agree();
    EXPECT_EQ(stage.analytics->count(), 0u) << "dropped events do not arrive late";
    press("Play_Mainmenu");
    EXPECT_EQ(stage.analytics->count(), 1u);
}

TEST_F(Tracking, AFloatAgreeIsNoConsent) {
    // The number is 1 but it is stored as a float, and consent counts only when stored as an
    // integer.
    stage.engine.prefs().setFloat("agree", 1.0f);
    press("Play_Mainmenu");
    EXPECT_EQ(stage.analytics->count(), 0u);
}

// A store edited or damaged to a value other than 0 or 1: the splash and the gate must read it
// alike, or a player who is never asked again would never be counted either.
TEST(Consent, TheSplashAndTheGateReadAgreeByTheSameRule) {
    struct Case {
        std::optional<int> agree;
        bool agreed;
    };
    // The rule is "any integer but zero", not "equal to 1" or "above 0": 2, -1 and INT_MIN all
    // count as agreed, and a missing value counts like 0.
    const Case cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {2, true}, {-1, true}, {INT_MIN, true}};
    for (const auto& c : cases) {
        const std::string label = c.agree ? "agree " + std::to_string(*c.agree) : "no agree";
        // Each case gets its own stage, so neither the stored answer nor the service counts carry
        // over. The answer is stored before the splash is built, so it is there from the splash's
        // first frame.
        test::Stage stage;
        if (c.agree) stage.engine.prefs().setInt("agree", *c.agree);
        SceneObject* privacy = nullptr;
        SceneObject* picture = nullptr;
        stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& o = e.createObject("Splash");
            privacy = &e.createObject("Privacy", &o);
            picture = &e.createObject("splashe", &o);
            Splash& splash = o.addComponent<Splash>();
            splash.Privacy = privacy;
            splash.splashe = picture;
            return o;
        });
        stage.run(Frames{1});
        EXPECT_EQ(picture->activeSelf(), c.agreed) << label;
        EXPECT_EQ(privacy->activeSelf(), !c.agreed) << label << ": the consent panel is asked only without consent";
        EXPECT_EQ(ConsentGate::agreed(stage.engine), c.agreed) << label;
        ConsentGate::logEvent(stage.engine, "Main_MenuPlay");
        ConsentGate::requestInterstitial(stage.engine);
        // These are totals for the whole stage, so exactly one also shows that the splash sent
        // nothing by itself.
        EXPECT_EQ(stage.analytics->count(), c.agreed ? 1u : 0u) << label;
        EXPECT_EQ(stage.adverts->count(), c.agreed ? 1u : 0u) << label;
    }
}

TEST(Interstitials, APanelAsksForOneAdvertEachTimeItIsShown) {
    test::Stage stage;
    stage.engine.prefs().setInt("agree", 1);
    SceneObject& panel = stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Panel");
        // Switched off before the component is added, so that building the panel does not already
        // count as showing it.
        o.setActive(false);
        o.addComponent<ShowIntersetial>();
        return o;
    });
    EXPECT_EQ(stage.adverts->count(), 0u) << "an inactive panel asks for nothing";
    for (int i = 0; i < 3; ++i) {
        // Each round goes from hidden to shown and back, since only that change asks for an
        // advert. Three rounds give three requests, however many frames a panel stays up.
        panel.setActive(true);
        stage.run(Frames{1});
        panel.setActive(false);
    }
    EXPECT_EQ(stage.adverts->count(), 3u);
}

TEST(Interstitials, APanelShownAtLoadAsksOnceAndNotBeforeConsent) {
    test::Stage stage;
    auto makePanel = [](Engine& e) -> SceneObject& {
        SceneObject& o = e.createObject("Panel");
        o.addComponent<ShowIntersetial>();
        return o;
    };
    // This panel is shown before consent, so its request is lost. It stays active when consent
    // arrives, yet the count after the second panel is 1 and not 2: consent alone does not make it
    // ask again.
    SceneObject& early = stage.build(makePanel);
    EXPECT_EQ(stage.adverts->count(), 0u);
    stage.engine.prefs().setInt("agree", 1);
    stage.build(makePanel);
    EXPECT_EQ(stage.adverts->count(), 1u);
    // Hiding and showing the early panel makes it ask afresh, which brings the total to 2. No
    // frame is run in between, so the request comes from the activation itself.
    early.setActive(false);
    early.setActive(true);
    EXPECT_EQ(stage.adverts->count(), 2u);
}

TEST(Interstitials, WithoutTheServicesRequestsAreSkipped) {
    LogCapture log;
    // A plain engine is used in place of the stage, which would bring its own services. Consent is
    // stored so that the calls get past the agreement check and meet the absent services;
    // returning normally is what is tested.
    Engine engine;
    engine.prefs().setInt("agree", 1);
    ConsentGate::requestInterstitial(engine);
    ConsentGate::logEvent(engine, "Main_MenuPlay");
    EXPECT_TRUE(ConsentGate::agreed(engine));
}

TEST(Constants, StartWithTheirFirstValues) {
    // These are static values shared by the whole process, so the test relies on no earlier test
    // having changed them. The remote status is the text "1", not a number.
    EXPECT_EQ(Constants::adsRemoteConfigStatus, "1");
    EXPECT_FALSE(Constants::isGamePaused);
    EXPECT_FALSE(Constants::isAdPlaying);
    EXPECT_TRUE(Constants::showInterstitial);
}

}  // namespace
}  // namespace cb
