// The escape director: openings, the kill rule of level 3, the 3 s success that raises the level
// index first, the unlock rule, the events and adverts of its buttons.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "mission/GlobalScripts.h"
#include "mission/MissionHooks.h"
#include "mission/My_Game_Manager1.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/GunPickup.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;

// A test world holding the escape scene, with shortcuts to the director and what it drives.
struct EscapeStage : test::Stage {
    // Levels, PlayerPositions, storyOfLevel and EnemiesToKill get this many entries in fill(), so
    // 0 to 9 are the valid indices. Level 10 is the first one past the end, which the restart test
    // below relies on.
    static constexpr int kLevels = 10;

    // The shared level index is written before the scene is built, so it is already in place when
    // the director is created and when it begins. A test still has time after this constructor to
    // change preferences or fields, because nothing starts until begin().
    explicit EscapeStage(int level) {
        GlobalScripts::CurrLevelIndex = level;
        emptyScenes({"Splash", "MyMainMenu", "MyModeandLevels", "Escape"});
        engine.scenes().loadNow("Escape");
        prefs().setInt("agree", 1);
        build([&](Engine& e) -> SceneObject& {
            SceneObject& root = e.createObject("Escape");
            // The root stays inactive while it is being filled. If it were active here, the
            // director could start on half-built lists and before the test has stored its
            // preferences.
            root.setActive(false);
            world = &e.createObject("World", &root);
            director = &e.createObject("Director", &root).addComponent<My_Game_Manager1>();
            fill(e);
            return root;
        });
    }

    // Objects are made inactive unless asked otherwise, so a check that one is shown can only pass
    // if the director or the test switched it on. Those made with true are the opposite case: the
    // director has to hide them, or they only serve as position markers.
    void fill(Engine& e) {
        My_Game_Manager1& d = *director;
        auto make = [&](const std::string& name, bool active = false) -> SceneObject& {
            SceneObject& o = e.createObject(name, world);
            o.setActive(active);
            return o;
        };
        for (int i = 0; i < kLevels; ++i) {
            d.Levels.push_back(&make("Level" + std::to_string(i)));
            SceneObject& marker = make("Start", true);
            // Each start marker's x equals its level index and the two car markers stand at 50 and
            // 51, so one coordinate tells which marker was used.
            marker.transform().setPosition({float(i), 0, 0});
            d.PlayerPositions.push_back(&marker);
            d.storyOfLevel.push_back("Escape " + std::to_string(i));
            // Every level gets a goal of 3, not just level 3. That way the kill rule test on level
            // 5 shows that the level decides, and not the lack of a goal.
            d.EnemiesToKill.push_back(3);
        }
        // Only seven cut scenes exist for ten levels, so a test that loops over the levels must
        // not index this list with 7, 8 or 9.
        for (int i = 0; i < 7; ++i) d.CutScene.push_back(&make("Cut"));
        for (int i = 0; i < 2; ++i) {
            SceneObject& marker = make("CarMarker", true);
            marker.transform().setPosition({50.0f + float(i), 0, 0});
            d.PlayerCarPosition.push_back(&marker);
        }
        for (int i = 0; i < 5; ++i) d.TalkFirst.push_back(&make("Line"));
        d.Conversations.push_back(&make("Dialogue"));
        d.nextbutton.push_back(&make("Next"));
        d.okbutton.push_back(&make("Ok", true));
        // The loop runs over addresses of the director's references, so each assignment fills the
        // field itself and every field gets an object of its own.
        for (auto* ref :
             {&d.PlasticBag, &d.BULLETBTN, &d.ZOOMBTN, &d.SuccessPanel, &d.FailPanel, &d.PausePanel, &d.ObjectivePanel})
            *ref = &make("Object");
        for (auto* ref : {&d.UIObjects, &d.HealthCanvas, &d.PlayerCar}) *ref = &make("Shown", true);
        SceneObject& player = make("Player", true);
        // The spawner sits on the player object because level 4 stops the traffic there. On
        // another object the director would not find it, and the traffic check of the opening test
        // would fail.
        traffic = &e.addComponent<TrafficSpawner>(player);
        d.MainPlayer = &player;
        d.PlayerCam = &e.addComponent<Camera>(make("Camera", true));
        d.Bodyskin = &e.addComponent<SkinnedMeshRenderer>(make("Body", true));
        d.hatskin = &e.addComponent<SkinnedMeshRenderer>(make("Hat", true));
        d.BodyMaterials = {{"PrisonerShirt"}, {"PrisonerTrousers"}};
        d.ChangeMaterialHat = {"PrisonerHat"};
        d.Mission_Text = &e.addComponent<Text>(make("MissionText", true));
        d.Coins = &e.addComponent<Text>(make("Coins", true));
    }

    // Activates the root, which is the director's parent, and runs one frame so that start-up work
    // is done on return. Preferences that are read at the start must be stored before this call.
    void begin() {
        director->object().parent()->setActive(true);
        run(test::Frames{1});
    }
    // Checks the whole parent chain, so an object switched on under a hidden parent counts as
    // hidden. An empty reference gives false instead of a crash.
    bool active(const Ref<SceneObject>& ref) const { return ref.get() && ref->activeInHierarchy(); }

    SceneObject* world = nullptr;
    My_Game_Manager1* director = nullptr;
    TrafficSpawner* traffic = nullptr;
};

TEST(EscapeDirector, LevelsOneToFourOpenWithTheirCutSceneTheOthersWithTheText) {
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        EscapeStage s(level);
        s.begin();
        auto& d = *s.director;
        // The same flag drives the opposite checks: with a cut scene the text panel stays closed
        // and its log line is absent, without one both appear. Level 4, for example, shows cut
        // scene 4, the plastic bag and no traffic.
        const bool cut = level >= 1 && level <= 4;
        EXPECT_EQ(d.startCutScene, cut);
        // Levels 7 to 9 have no entry in the seven-long list, so they look at entry 0 instead. It
        // must stay hidden there, since cut is false for them.
        EXPECT_EQ(s.active(d.CutScene[static_cast<std::size_t>(level < 7 ? level : 0)]), cut);
        EXPECT_EQ(s.active(d.ObjectivePanel), !cut);
        EXPECT_EQ(s.active(d.PlasticBag), level == 4);
        EXPECT_EQ(s.traffic->enabled(), level != 4);
        // The renderers start without materials, so 0 and the empty name mean the director left
        // them alone. From level 6 on the body takes both entries of BodyMaterials and the hat
        // takes its one.
        EXPECT_EQ(d.Bodyskin->materials().size(), level >= 6 ? 2u : 0u);
        EXPECT_EQ(d.hatskin->material().name, level >= 6 ? "PrisonerHat" : "");
        EXPECT_EQ(s.log.contains("prisoner textures"), level >= 6);
        EXPECT_EQ(s.log.contains("mission dialougs"), !cut);
    }
}

TEST(EscapeDirector, LevelsOneAndNineArePlayedWithoutThePlayerFigure) {
    // Levels 2 and 5 are the counterexamples: they take the same steps but keep the figure, its
    // camera and the controls.
    for (int level : {1, 9, 2, 5}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        EscapeStage s(level);
        s.begin();
        auto& d = *s.director;
        // Levels 1 and 2 open with a cut scene, so their text is not up yet. Calling this directly
        // brings all four levels to the same point, where the text can be confirmed.
        d.MissionDialougs();
        d.OnObjectiveOk();
        const bool without = level == 1 || level == 9;
        EXPECT_EQ(s.active(d.MainPlayer), !without);
        EXPECT_EQ(d.PlayerCam->enabled(), !without);
        EXPECT_EQ(s.active(d.UIObjects), !without);
        EXPECT_FALSE(s.active(d.ObjectivePanel));
        EXPECT_TRUE(s.active(d.Levels[static_cast<std::size_t>(level)]));
        EXPECT_TRUE(s.log.contains("PlayerPosition Set"));
        // Level 2 also shows that opening the text closes its cut scene and that the car is moved
        // to the first car marker, at x 50.
        if (level == 2) {
            EXPECT_FALSE(s.active(d.CutScene[2]));
            EXPECT_NEAR(d.PlayerCar->transform().position().x, 50.0f, 1e-4);
        }
    }
}

TEST(EscapeDirector, SuccessComesThreeSecondsOfPlayLaterAndRaisesTheLevelFirst) {
    EscapeStage s(3);
    s.prefs().setInt("Mission1", 3);
    s.begin();
    auto& d = *s.director;
    // Three reports reach the goal of 3 and start the delayed success. Nothing may be paid or
    // raised yet, which is why the results are checked only after the wait.
    d.ReportKill();
    d.ReportKill();
    d.ReportKill();
    EXPECT_TRUE(s.log.contains("kill counter3"));
    EXPECT_TRUE(s.log.contains("total kills3"));
    // Paused for a while: the 3 s count only play.
    d.Dia_Paused();
    // Five seconds are longer than the whole delay, so a wait in real time would already have
    // ended here. After resuming, 2.9 s is still short of 3 and the next 0.2 s crosses it.
    s.run(Seconds{5});
    d.ResumeBtn();
    s.run(Seconds{2.9});
    EXPECT_FALSE(s.active(d.SuccessPanel));
    s.run(Seconds{0.2});
    EXPECT_TRUE(s.active(d.SuccessPanel));
    // The index goes from 3 to 4 before the rest of the success runs. The event is therefore
    // called Success4 although level 3 was played, while the level object that gets hidden is
    // still number 3.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 4);
    EXPECT_EQ(s.prefs().getInt("Mission1"), 4);
    EXPECT_EQ(s.prefs().getInt("Total_Currency"), 100);
    EXPECT_FALSE(s.active(d.Levels[3]));
    EXPECT_EQ(s.analytics->count("Success4"), 1u);
    EXPECT_EQ(s.timeScale(), 0.0f);
}

TEST(EscapeDirector, OnlyLevelThreeHasAKillRule) {
    EscapeStage s(5);
    s.begin();
    // Six kills are twice the goal stored for level 5, and the 4 s that follow outlast the success
    // delay. A kill rule wrongly applied to this level would show its panel by then.
    for (int i = 0; i < 6; ++i) s.director->ReportKill();
    s.run(Seconds{4});
    EXPECT_EQ(s.director->killCounter, 6);
    EXPECT_FALSE(s.active(s.director->SuccessPanel));
}

TEST(EscapeDirector, ALevelEndsOnceAndPaysOnce) {
    EscapeStage twice(0);
    twice.begin();
    twice.director->Success();
    twice.run(Seconds{1});
    // This second call falls inside the 3 s wait of the first, followed by the immediate success
    // and a failure. None of them may take effect: after the wait the index has gone from 0 to 1
    // once and 100 coins are paid once.
    twice.director->Success();
    twice.director->SuccessWithoutDelay();
    twice.director->Failed();
    twice.run(Seconds{4});
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 1);
    EXPECT_EQ(twice.prefs().getInt("Total_Currency"), 100);
    EXPECT_EQ(twice.analytics->count("Success1"), 1u);
    // The failure was asked for while the index was still 0, so Fail0 is the name it would have
    // reported under.
    EXPECT_EQ(twice.analytics->count("Fail0"), 0u);

    // The other order: a failure closes the level to a later success. The index is not raised on
    // failure, so the event carries the played level, 6.
    EscapeStage failed(6);
    failed.begin();
    failed.director->Failed();
    failed.director->Success();
    failed.run(Seconds{4});
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 6);
    EXPECT_FALSE(failed.active(failed.director->SuccessPanel));
    EXPECT_EQ(failed.analytics->count("Fail6"), 1u);
}

TEST(EscapeDirector, TheUnlockRuleNeverRunsAheadOfTheLevelsWon) {
    struct Case {
        std::optional<int> stored;
        int level;
        int after;
    };
    // Winning the last won level again (level 1 with "Mission1" 2) unlocks nothing more.
    const Case cases[] = {{std::nullopt, 0, 1}, {1, 1, 2}, {2, 1, 2}, {5, 1, 5}, {INT_MAX, 9, INT_MAX}};
    // The stored value is compared with the raised index. For level 1 that is 2, so a stored 1
    // becomes 2, while 2 and 5 stay. INT_MAX must stay as well, since adding one would overflow.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        EscapeStage s(c.level);
        if (c.stored) s.prefs().setInt("Mission1", *c.stored);
        s.begin();
        // No frame runs after this call, so the unlock and the stopped time must be in place as
        // soon as it returns.
        s.director->SuccessWithoutDelay();
        EXPECT_EQ(s.prefs().getInt("Mission1"), c.after);
        EXPECT_EQ(s.timeScale(), 0.0f);
    }
}

TEST(EscapeDirector, TheNextButtonByRaisedIndex) {
    // Here level is the one played, while the button works with the index after the success has
    // raised it, one higher. An empty mode or mission means the test does not store that key.
    struct Case {
        std::optional<int> mode;
        int level;
        std::optional<int> mission;
        const char* scene;  // nullptr: nothing loads
        int missionAfter;
        bool unlocksMode;
    };
    // In mode 1, raised index 1 reloads the escape scene, 2 goes to the level menu and raises a
    // stored 2 to 3 but leaves 7 alone, and 10 goes to the main menu and unlocks the mode. Mode 2
    // and a missing mode load nothing.
    const Case cases[] = {
        {1, 0, 1, "Escape", 1, false},          {1, 1, 2, "MyModeandLevels", 3, false},
        {1, 1, 7, "MyModeandLevels", 7, false}, {1, 9, 9, "MyMainMenu", 9, true},
        {2, 4, 5, nullptr, 5, false},           {std::nullopt, 4, 5, nullptr, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode.value_or(-1) << ", level " << c.level);
        EscapeStage s(c.level);
        if (c.mode) s.prefs().setInt("ModeNumber", *c.mode);
        s.begin();
        s.director->SuccessWithoutDelay();
        // Stored after the success, because the success applies its own unlock rule and would
        // otherwise change the value the button is meant to see.
        if (c.mission) s.prefs().setInt("Mission1", *c.mission);
        s.director->BtnNext();
        EXPECT_EQ(s.timeScale(), 1.0f);
        EXPECT_EQ(s.adverts->count(), 1u);
        s.run(Frames{1});
        // Once a scene has loaded, the director of the old one must not be touched, so only the
        // scene name is checked. With nothing loaded the director still exists and its success
        // panel must still be open.
        if (c.scene) EXPECT_EQ(s.sceneName(), c.scene);
        else EXPECT_TRUE(s.active(s.director->SuccessPanel));
        EXPECT_EQ(s.prefs().getInt("Mission1"), c.missionAfter);
        EXPECT_EQ(s.prefs().hasKey("UnlockMode"), c.unlocksMode);
    }
}

TEST(EscapeDirector, RestartAfterASuccessPlaysTheNextLevelHomeAsksForAnAdvert) {
    EscapeStage s(9);
    s.begin();
    s.director->SuccessWithoutDelay();
    // The success has already raised the index to 10, so a restart does not repeat level 9. It
    // loads the scene again with the new index and shows no advert, unlike the home button below.
    s.director->RestartBtn();
    s.run(Frames{1});
    EXPECT_EQ(s.sceneName(), "Escape");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 10);
    EXPECT_EQ(s.adverts->count(), 0u);

    // Level 10 does not exist: the director reads no list past its end.
    EscapeStage past(10);
    // The bad index costs only the steps that need a list entry. The failure still reports Fail10
    // and the home button still works.
    past.begin();
    past.director->OnObjectiveOk();
    past.director->Failed();
    EXPECT_TRUE(past.log.contains("My_Game_Manager1.storyOfLevel[10] is not in the list"));
    EXPECT_TRUE(past.log.contains("My_Game_Manager1.Levels[10] is not in the list"));
    EXPECT_EQ(past.analytics->count("Fail10"), 1u);
    past.director->HomeBtn();
    past.run(Frames{1});
    EXPECT_EQ(past.sceneName(), "MyMainMenu");
    EXPECT_EQ(past.adverts->count(), 1u);
}

TEST(EscapeDirector, TheDialogueAndTheWeaponButtons) {
    EscapeStage s(5);
    s.begin();
    auto& d = *s.director;
    d.TalkFirst[0]->setActive(true);
    d.Conversations[0]->setActive(true);
    for (int i = 0; i < 4; ++i) d.FirstConversationbtn();
    EXPECT_TRUE(s.active(d.TalkFirst[4]));
    EXPECT_TRUE(s.active(d.nextbutton[0]));
    EXPECT_FALSE(s.active(d.okbutton[0]));
    d.nextbtninConversation();
    EXPECT_FALSE(s.active(d.Conversations[0]));
    EXPECT_TRUE(s.active(d.UIObjects));
    d.WeaponPickedUp();
    EXPECT_TRUE(s.active(d.BULLETBTN));
    EXPECT_TRUE(s.active(d.ZOOMBTN));
}

TEST(EscapeDirector, TheFirstPersonKitsReportsReachTheDirectorOfTheEngineThatReports) {
    EscapeStage s(3);
    EscapeStage other(3);  // made last: the process's current engine
    s.begin();
    other.begin();
    // Both engines get the hooks, so a report sent to the wrong one would really arrive there and
    // show up in the checks on the other stage.
    provideMissionHooks(s.engine);
    provideMissionHooks(other.engine);
    Engine& e = s.engine;

    NpcDamage& guard = e.addComponent<NpcDamage>(e.createObject("Guard"));
    guard.reportKill();
    EXPECT_EQ(s.director->killCounter, 1);
    EXPECT_EQ(other.director->killCounter, 0);

    FirstPersonPlayer& player = e.addComponent<FirstPersonPlayer>(e.createObject("FpsPlayer"));
    GunPickup& gun = e.addComponent<GunPickup>(e.createObject("Gun"));
    FirstPersonHooks::of(e).weaponPickedUp(gun, player);
    EXPECT_TRUE(s.active(s.director->BULLETBTN));
    EXPECT_TRUE(s.active(s.director->ZOOMBTN));
    EXPECT_FALSE(other.active(other.director->BULLETBTN));

    // The failure has to reach the director within this call, since no frame is run before the
    // checks.
    player.applyDamage(1000, nullptr, false);
    EXPECT_TRUE(s.active(s.director->FailPanel));
    EXPECT_EQ(s.analytics->count("Fail3"), 1u);
    EXPECT_FALSE(other.active(other.director->FailPanel));
    EXPECT_EQ(other.analytics->count("Fail3"), 0u);
}

// `cellblock validate` refuses an escape scene that cannot be played through: an index list
// short of level 9 or with a hole, and a named object the rules read left out.
TEST(My_Game_Manager1, ValidateRefusesAnEscapeSceneThatMissesALevelOrAnObject) {
    // Five faults are planted, one for each line of the expected report. For example, the level
    // list is generated with 9 entries, PlayerPositions is filled except for index 4, SuccessPanel
    // is not named at all, and the player has a renderer but no spawner.
    test::ContentFolder folder({{"build.json", R"J({"scenes": [{"name": "Escape", "file": "scenes/Escape.json"}]})J"},
                                {"resources.json", R"J({"materials": [{"name": "Orange"}]})J"},
                                {"scenes/Escape.json", R"J({"objects": [
      {"name": "Director", "components": [{"class": "My_Game_Manager1",
        "Levels": "/Levels/*", "PlayerPositions": {"size": 10}, "EnemiesToKill": [0, 0, 0, 3, 0, 0, 0, 0, 0, 0],
        "storyOfLevel": ["a", "b", "c", "d", "e", "f", "g", "h", "", "j"],
        "CutScene": "/Cuts/*", "PlayerCarPosition": ["/Cuts/C0", "/Cuts/C1"], "TalkFirst": "/Cuts/*",
        "nextbutton": ["/Cuts/C0"], "okbutton": ["/Cuts/C1"], "Conversations": ["/Cuts/C2"],
        "BodyMaterials": ["Orange"], "ChangeMaterialHat": "Orange", "PlasticBag": "/Cuts/C3",
        "Coins": "/Text", "BULLETBTN": "/Cuts/C0", "ZOOMBTN": "/Cuts/C1", "PlayerCam": "/Cuts/C0",
        "Bodyskin": "/Player", "hatskin": "/Player", "MainPlayer": "/Player", "PlayerCar": "/Cuts/C4",
        "UIObjects": "/Cuts/C0", "HealthCanvas": "/Cuts/C1", "FailPanel": "/Cuts/C2",
        "PausePanel": "/Cuts/C3", "ObjectivePanel": "/Cuts/C4", "Mission_Text": "/Text"}]},
      {"name": "Levels", "children": [{"repeat": 9, "as": "i", "each": {"name": "L${i}"}}]},
      {"name": "Cuts", "children": [{"repeat": 7, "as": "i", "each": {"name": "C${i}",
        "components": [{"class": "Camera"}]}}]},
      {"name": "Player", "components": [{"class": "SkinnedMeshRenderer"}]},
      {"name": "Text", "components": [{"class": "Text"}]}],
    "fill": {"My_Game_Manager1": {"PlayerPositions[0]": "/Cuts/C0", "PlayerPositions[1]": "/Cuts/C1",
      "PlayerPositions[2]": "/Cuts/C2", "PlayerPositions[3]": "/Cuts/C3", "PlayerPositions[5]": "/Cuts/C5",
      "PlayerPositions[6]": "/Cuts/C6", "PlayerPositions[7]": "/Cuts/C0", "PlayerPositions[8]": "/Cuts/C1",
      "PlayerPositions[9]": "/Cuts/C2"}}})J"}});
    Engine engine;
    ASSERT_TRUE(folder.open(engine));
    LogCapture quiet;
    const std::string errors = folder.library()->validateAll(engine).str();
    const std::string at = "scenes/Escape.json: /objects/0/components/0/";
    // The whole report is compared as one string, so an extra error or a changed order fails too.
    // Anyone who adds a rule to the validation must keep the rest of this scene valid or extend
    // the text here.
    EXPECT_EQ(errors, at + "Levels: has 9 entries; levels 0 to 9 need one each\n" + at +
                          "PlayerPositions/4: is left empty; level 4 reads it\n" + at +
                          "storyOfLevel/8: is left empty; level 8 reads it\n" + at +
                          "SuccessPanel: is left empty; the director's rules read it\n" + at +
                          "MainPlayer: /Player has no TrafficSpawner; level 4 stops the traffic there\n");
}

}  // namespace
}  // namespace cb
