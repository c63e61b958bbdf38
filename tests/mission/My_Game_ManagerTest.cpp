// The story director: setting up and opening each level, the mission text, the kill rules, the
// ends of a level and the panel buttons.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "tests/mission/StoryStage.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;
using test::StoryStage;

TEST(StoryDirector, EachLevelIsSetUpAndOpenedAsItsRowSays) {
    // Every case has exactly one opening. Each check below compares with one of these values, so
    // the right opening must be shown and the other ones must stay hidden. The numbers in the
    // names are indices into CutScenes.
    enum Opening { Phone, Cut0, Party, Cut3, Cut4, Cut6, Cut10, Text };
    struct Case {
        int level;
        Opening opening;
        const char* material;
        // These three are independent of the opening: level 3 keeps the controls visible and level
        // 1 hides them, although both open with a cut scene.
        bool traffic, policeman, controlsHidden;
    };
    // The opening flags are all set, as the scene places them for a level with a cut scene.
    const Case cases[] = {
        {0, Phone, "Original", true, false, false},       {1, Cut0, "Original", true, false, true},
        {2, Text, "Original", true, false, true},         {3, Party, "Original", true, false, false},
        {4, Text, "Original", false, true, true},         {5, Text, "ChangeMaterial", false, false, true},
        {6, Text, "ChangeMaterial", false, true, true},   {8, Text, "ChangeMaterial", false, false, true},
        {11, Cut3, "ChangeMaterial", true, false, false}, {12, Text, "Original", false, false, true},
        {13, Cut4, "Original", false, false, true},       {14, Cut6, "Original", false, false, true},
        {15, Text, "Date_Dress", false, false, true},     {17, Cut10, "Date_Dress", false, true, false},
        {18, Text, "New_Prisoner", false, false, true},   {20, Text, "New_Prisoner", false, false, true},
        {-1, Text, "Original", false, false, true},       {25, Text, "Original", false, false, true},
    };
    // Level 14, for instance, must show entry 6 of CutScenes with the music off, the controls
    // hidden and no traffic. Levels -1 and 25 lie outside the known range and must fall back to
    // the text and the original material without reading a wrong entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        StoryStage s(c.level);
        auto& d = *s.director;
        // A set flag is what holds an opening back from the text. With all of them set, a level
        // that still opens with the text does so by its own rule and not because a flag was
        // missing.
        d.first = d.Second = d.four = d.Twelveth = d.Thirteenth = d.Fourth = true;
        s.begin();
        EXPECT_EQ(d.currentlevel, c.level);
        EXPECT_EQ(s.skin->material().name, c.material);
        EXPECT_EQ(s.traffic->enabled(), c.traffic);
        EXPECT_EQ(s.active(d.PoliceManFollow), c.policeman);
        EXPECT_EQ(s.active(d.UIObjects), !c.controlsHidden);
        EXPECT_EQ(d.ringtone, c.opening == Phone);
        EXPECT_EQ(s.active(d.RingcallPanel), c.opening == Phone);
        EXPECT_EQ(s.active(d.ObjectivePanel), c.opening == Text);
        EXPECT_EQ(s.entryActive(d.CutScenes, 0), c.opening == Cut0);
        EXPECT_EQ(s.active(d.Party_cutScene), c.opening == Party);
        EXPECT_EQ(s.entryActive(d.CutScenes, 3), c.opening == Cut3);
        EXPECT_EQ(s.entryActive(d.CutScenes, 4), c.opening == Cut4);
        EXPECT_EQ(s.entryActive(d.CutScenes, 6), c.opening == Cut6);
        EXPECT_EQ(s.entryActive(d.CutScenes, 10), c.opening == Cut10);
        // Only the openings of levels 13 and 14 silence the music, so these two values are the
        // exception here.
        EXPECT_EQ(s.music->enabled(), c.opening != Cut4 && c.opening != Cut6);
        EXPECT_EQ(s.log.contains("else condition call missiondialouge"), c.opening == Text);
    }
}

TEST(StoryDirector, LevelExtrasAndTheBoatAreArrangedWhenTheDirectorIsCreated) {
    StoryStage two(2);
    two.begin();
    EXPECT_TRUE(two.active(two.director->Bag));
    EXPECT_TRUE(two.entryActive(two.director->dummy, 0));
    EXPECT_TRUE(two.entryActive(two.director->dummy, 1));
    EXPECT_FALSE(two.entryActive(two.director->dummy, 2));
    for (int level : {13, 16}) {
        StoryStage s(level);
        s.begin();
        EXPECT_TRUE(s.entryActive(s.director->dummy, 2)) << level;
    }
    StoryStage eleven(11);
    eleven.begin();
    // Running a second before BoatRun() shows that the boat really waits and was not just caught
    // before its first step. After the call, one more second must carry it further than 1 unit.
    eleven.run(Seconds{1});
    EXPECT_FALSE(eleven.boatPath->enabled());
    EXPECT_TRUE(eleven.boatPath->paused());
    eleven.director->BoatRun();
    eleven.run(Seconds{1});
    EXPECT_TRUE(eleven.boatPath->enabled());
    EXPECT_GT(eleven.boatPath->distanceTravelled(), 1.0f);
}

TEST(StoryDirector, CoinsAndMusicVolumeComeFromSavedProgressAtStart) {
    StoryStage s(4);
    // Both values are stored before begin(), because the director reads them when it starts.
    // Stored later, they would not reach the coin text or the music volume in this test.
    s.prefs().setInt("Total_Currency", 350);
    s.prefs().setFloat("sound", 0.25f);
    s.begin();
    EXPECT_EQ(s.director->Coins->text(), "350");
    EXPECT_FLOAT_EQ(s.music->volume(), 0.25f);
}

TEST(StoryDirector, AnOpeningCutSceneHandsOverToTheMissionTextOnceItsFlagClears) {
    StoryStage s(1);
    auto& d = *s.director;
    d.Second = true;
    s.begin();
    EXPECT_TRUE(s.entryActive(d.CutScenes, 0));
    // Three frames with the flag still set must not open the text: the cut scene ends when its
    // flag clears, not after some number of frames.
    s.run(Frames{3});
    EXPECT_FALSE(s.active(d.ObjectivePanel));
    // Only clears the flag. The switch from cut scene to text, and the placing of the car and the
    // player, happen in the following frame, so a frame has to run before the checks.
    d.falssecond();
    s.run(Frames{1});
    EXPECT_FALSE(s.entryActive(d.CutScenes, 0));
    EXPECT_TRUE(s.active(d.ObjectivePanel));
    EXPECT_TRUE(s.entryActive(d.Levels, 1));
    EXPECT_TRUE(d.twice);
    // The car goes to level 1's marker, the player to the level's start.
    EXPECT_NEAR(d.Playercar->transform().position().x, 101.0f, 1e-4);
    EXPECT_NEAR(d.Player->transform().position().x, 1.0f, 1e-4);
    EXPECT_NEAR(d.Player->transform().eulerAngles().y, 10.0f, 1e-3);
    // Once per scene: hiding the panel again is not undone by later frames.
    d.ObjectivePanel->setActive(false);
    s.run(Frames{2});
    EXPECT_FALSE(s.active(d.ObjectivePanel));
}

TEST(StoryDirector, ThePhoneRingsUntilAnsweredThenItsCutSceneLeadsToTheText) {
    StoryStage s(0);
    auto& d = *s.director;
    d.first = true;
    s.begin();
    // Switched on by hand to show that the director keeps this cut scene off as long as the phone
    // is ringing.
    d.phonecall_CutScene->setActive(true);
    s.run(Frames{1});
    EXPECT_TRUE(s.active(d.RingcallPanel));
    EXPECT_FALSE(s.active(d.phonecall_CutScene));
    // Answering swaps the ringing panel for the cut scene, but the text still waits, because first
    // is set until falsefirst() clears it.
    d.AttendCall();
    s.run(Frames{2});
    EXPECT_FALSE(d.ringtone);
    EXPECT_FALSE(s.active(d.RingcallPanel));
    EXPECT_TRUE(s.active(d.phonecall_CutScene));
    EXPECT_FALSE(s.active(d.ObjectivePanel));
    d.falsefirst();
    s.run(Frames{1});
    EXPECT_FALSE(s.active(d.phonecall_CutScene));
    EXPECT_TRUE(s.active(d.ObjectivePanel));
}

TEST(StoryDirector, LevelZeroWithoutItsFlagOpensTheTextOnTheFirstFrameWhileThePhoneRings) {
    StoryStage s(0);
    s.begin();
    // The flag first delays only the text and not the phone. With it unset nothing holds the text
    // back, so both panels are open together, and a change to either one must keep that in mind.
    EXPECT_TRUE(s.director->ringtone);
    EXPECT_TRUE(s.active(s.director->ObjectivePanel));
    EXPECT_TRUE(s.active(s.director->RingcallPanel));
}

TEST(StoryDirector, LevelSeventeenShowsItsCutSceneThenTheTextAfterEightAndAHalfSeconds) {
    StoryStage s(17);
    s.begin();
    EXPECT_TRUE(s.entryActive(s.director->CutScenes, 10));
    // No flag is set or cleared here, so time alone ends the cut scene. The two runs add up to 8.6
    // s and so enclose the limit of 8.5 s.
    s.run(Seconds{8.4});
    EXPECT_FALSE(s.active(s.director->ObjectivePanel));
    s.run(Seconds{0.2});
    EXPECT_FALSE(s.entryActive(s.director->CutScenes, 10));
    EXPECT_TRUE(s.active(s.director->ObjectivePanel));
}

TEST(StoryDirector, TheMissionTextIsTypedAtItsPaceInGameTimeAndANewTextReplacesTheOld) {
    StoryStage s(4);
    const std::string story = "The cell door slams behind you; the yard waits, and so does the gang.";
    s.director->storyOfLevel[4] = story;
    s.begin();
    // Typing began in the first frame: its first letter at once, then one per 0.0125 s.
    const double began = s.engine.time().time();
    s.run(Seconds{0.5});
    // Computed from the time that really passed, since frames need not add up to exactly 0.5 s. At
    // exactly 0.5 s it gives 1 + 40 = 41 letters, fewer than the 69 of the story, so typing is
    // still under way. The 1e-9 keeps a quotient just below a whole number from losing a letter.
    const auto typed = static_cast<std::size_t>(1 + (s.engine.time().time() - began) / 0.0125 + 1e-9);
    EXPECT_EQ(s.missionText(), story.substr(0, typed));
    // With the time scale at 0, a full second must add no letter, which shows that typing follows
    // game time.
    s.engine.time().setTimeScale(0);
    s.run(Seconds{1});
    EXPECT_EQ(s.missionText(), story.substr(0, typed));
    s.engine.time().setTimeScale(1);
    // The old text is still unfinished at this point. If its typing went on beside the new one,
    // letters of both would mix and the result would not be exactly the new text.
    s.director->storyOfLevel[4] = "Run.";
    s.director->MissionDialougs();
    s.run(Seconds{1});
    EXPECT_EQ(s.missionText(), "Run.");
}

TEST(StoryDirector, MultiByteCharactersAreTypedWhole) {
    StoryStage s(4);
    s.director->storyOfLevel[4] = "Ñu é";
    s.begin();
    // In UTF-8 the first letter takes two bytes. Typing byte by byte would show half a character
    // after the first frame, so the step has to be a whole character.
    EXPECT_EQ(s.missionText(), "Ñ");
    s.run(Seconds{1});
    EXPECT_EQ(s.missionText(), "Ñu é");
}

TEST(StoryDirector, ConfirmingTheTextStartsPlayExceptThatLevelEightKeepsTheControlsHidden) {
    // Level 7 is the ordinary case next to the exception: both close the text and show their level
    // object, but only level 7 gets its controls and health display back.
    for (int level : {7, 8}) {
        StoryStage s(level);
        s.begin();
        s.director->OnObjectiveOk();
        EXPECT_FALSE(s.active(s.director->ObjectivePanel));
        EXPECT_TRUE(s.entryActive(s.director->Levels, level));
        EXPECT_EQ(s.active(s.director->UIObjects), level != 8);
        EXPECT_EQ(s.active(s.director->HealthCanvas), level != 8);
    }
}

TEST(StoryDirector, KillRulesByLevel) {
    struct Case {
        int level;
        int kills;
        const char* expect;  // what the last kill shows
    };
    // Goals are 4 in every level of the stage.
    const Case cases[] = {
        {1, 3, "nothing"},  {1, 4, "mall"},     {3, 4, "arrest"},   {5, 2, "boss"},          {5, 4, "cutscene2"},
        {9, 4, "success"},  {10, 5, "success"}, {12, 4, "success"}, {16, 3, "instruction1"}, {16, 7, "instruction2"},
        {20, 3, "success"}, {7, 9, "nothing"},  {16, 5, "nothing"},
    };
    // Level 5 reacts twice: the boss at 2 kills, then cut scene 2 at 4, with the boss still shown.
    // Level 16 gives instructions at 3 and 7 kills and level 20 ends at 3, so these rules do not
    // use the goal of 4. Nine kills in level 7 do nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.kills << " kills");
        StoryStage s(c.level);
        auto& d = *s.director;
        s.begin();
        for (int i = 0; i < c.kills; ++i) d.ReportKill();
        // Long enough for the slowest outcome, the arrest scene 3 s after the last kill. The
        // success, which needs one frame, is covered as well.
        s.run(Seconds{3.1});
        const std::string what = c.expect;
        EXPECT_EQ(d.killCounter, c.kills);
        EXPECT_EQ(s.active(d.CounterCheckInMall) && s.entryActive(d.CutScenes, 1), what == "mall");
        EXPECT_EQ(s.active(d.Arrest_Scene), what == "arrest");
        EXPECT_EQ(s.active(d.KillBoss), what == "boss" || what == "cutscene2");
        EXPECT_EQ(s.entryActive(d.CutScenes, 2), what == "cutscene2");
        EXPECT_EQ(s.active(d.SuccessPanel), what == "success");
        // The instruction shown at the third kill of level 16 stays up. In the case with 5 kills
        // the last one adds nothing, yet entry 1 is still visible, which the extra condition
        // allows for.
        EXPECT_EQ(s.entryActive(d.Instructions_, 1),
                  what == "instruction1" || what == "instruction2" || (c.level == 16 && c.kills > 3));
        EXPECT_EQ(s.entryActive(d.Instructions_, 2), what == "instruction2");
        if (what == "instruction1") {
            EXPECT_FALSE(s.active(d.Gf));
            EXPECT_TRUE(s.active(d.Remaing_Enemies));
        }
    }
}

TEST(StoryDirector, SuccessPaysOneFrameLaterExceptInLevelFiveWhichEndsAtOnceWithoutCoins) {
    StoryStage s(6);
    s.prefs().setInt("Mission1", 6);
    s.begin();
    s.director->Success();
    // Nothing may be visible yet: the success is only scheduled here and takes effect in the next
    // frame, when it also hides the level and stops the time.
    EXPECT_FALSE(s.active(s.director->SuccessPanel));
    s.run(Frames{1});
    EXPECT_TRUE(s.active(s.director->SuccessPanel));
    EXPECT_FALSE(s.active(s.director->UIObjects));
    EXPECT_FALSE(s.entryActive(s.director->Levels, 6));
    EXPECT_EQ(s.prefs().getInt("Total_Currency"), 100);
    EXPECT_EQ(s.prefs().getInt("Mission1"), 7);
    EXPECT_EQ(s.timeScale(), 0.0f);

    StoryStage five(5);
    five.prefs().setInt("Mission1", 5);
    five.begin();
    five.director->OnObjectiveOk();
    five.director->Success();
    // No frame is run for level 5, so its success must be complete on return. It also leaves the
    // level object active and pays no coins, but it does unlock the next level, from 5 to 6.
    EXPECT_TRUE(five.active(five.director->SuccessPanel));
    EXPECT_TRUE(five.entryActive(five.director->Levels, 5));
    EXPECT_FALSE(five.prefs().hasKey("Total_Currency"));
    EXPECT_EQ(five.prefs().getInt("Mission1"), 6);
    EXPECT_EQ(five.timeScale(), 0.0f);
}

TEST(StoryDirector, TheUnlockRuleRaisesMissionOnlyFromTheFrontier) {
    struct Case {
        std::optional<int> stored;
        int level;
        int after;
    };
    // The stored value rises by one when it is not above the level played: 3 stays after level 1
    // and becomes 4 after level 3. Level 7 also gives 4 and not 8, as a win moves it only one
    // step. INT_MAX is above any level here and stays.
    const Case cases[] = {{std::nullopt, 0, 1}, {3, 1, 3}, {3, 3, 4}, {3, 7, 4}, {-5, 0, -4}, {INT_MAX, 20, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        StoryStage s(c.level);
        if (c.stored) s.prefs().setInt("Mission1", *c.stored);
        s.begin();
        s.director->Success();
        s.run(Frames{1});
        EXPECT_EQ(s.prefs().getInt("Mission1"), c.after);
    }
}

TEST(StoryDirector, ALevelEndsOnceWhateverRouteComesSecond) {
    // Each route is tried after a first success has begun: none pays, pauses or shows again.
    const std::vector<std::pair<const char*, void (*)(My_Game_Manager&)>> routes = {
        {"Success", [](My_Game_Manager& d) { d.Success(); }},
        {"Failed", [](My_Game_Manager& d) { d.Failed(); }},
        {"kill at the goal", [](My_Game_Manager& d) { d.ReportKill(); }},
        {"ArrestSuccess", [](My_Game_Manager& d) { d.ArrestSuccess(); }},
        {"door phase end", [](My_Game_Manager& d) { d.AllBreakDoorThingsOff(); }},
        {"Dia_Success", [](My_Game_Manager& d) { d.Dia_Success(); }},
    };
    for (const auto& [name, route] : routes) {
        SCOPED_TRACE(name);
        StoryStage s(9);
        s.prefs().setInt("Mission1", 9);
        s.begin();
        // Four kills meet the goal and begin a success that pays one frame later. The route under
        // test runs in that gap, where a second ending could still slip in and pay twice or show
        // the wrong panel.
        for (int i = 0; i < 4; ++i) s.director->ReportKill();
        route(*s.director);
        s.run(Frames{3});
        // One success is worth 100 coins and one unlock, 9 to 10. A total of 200 or an 11 would
        // mean that the second route had counted too.
        EXPECT_EQ(s.prefs().getInt("Total_Currency"), 100);
        EXPECT_EQ(s.prefs().getInt("Mission1"), 10);
        EXPECT_TRUE(s.active(s.director->SuccessPanel));
        EXPECT_FALSE(s.active(s.director->FailPanel));
    }
    // And a failure first leaves no room for a success.
    StoryStage s(12);
    s.begin();
    // The failure is first and the success asks within the same frame. Two frames later no success
    // panel and no coin key may exist.
    s.director->Failed();
    s.director->Success();
    s.run(Frames{2});
    EXPECT_TRUE(s.active(s.director->FailPanel));
    EXPECT_FALSE(s.active(s.director->SuccessPanel));
    EXPECT_FALSE(s.prefs().hasKey("Total_Currency"));
}

TEST(StoryDirector, PauseAndResume) {
    StoryStage s(4);
    s.begin();
    // Confirming the text first makes the controls visible, so that the pause has something to
    // hide and resuming has something to bring back.
    s.director->OnObjectiveOk();
    s.director->Dia_Paused();
    EXPECT_TRUE(s.active(s.director->PausePanel));
    EXPECT_FALSE(s.active(s.director->UIObjects));
    EXPECT_EQ(s.timeScale(), 0.0f);
    s.director->ResumeBtn();
    EXPECT_FALSE(s.active(s.director->PausePanel));
    EXPECT_TRUE(s.active(s.director->HealthCanvas));
    EXPECT_EQ(s.timeScale(), 1.0f);
}

TEST(StoryDirector, TheNextButtonFollowsTheModes) {
    struct Case {
        std::optional<int> mode;
        int level;
        const char* scene;  // loaded at the end of the frame; "Story" is a reload
        bool unlocksMode;
    };
    // Mode 1 reloads the scene up to level 10 and after level 11 goes to the menu and unlocks the
    // mode. Mode 2 reloads for 11 and 19 but returns to the menu after 5 and 20 without unlocking.
    // A missing or unknown mode loads nothing.
    const Case cases[] = {
        {1, 0, "Story", false},        {1, 10, "Story", false},           {1, 11, "MainMenuKOVA", true},
        {2, 11, "Story", false},       {2, 19, "Story", false},           {2, 20, "MainMenuKOVA", false},
        {2, 5, "MainMenuKOVA", false}, {std::nullopt, 3, nullptr, false}, {7, 3, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode.value_or(-1) << ", level " << c.level);
        StoryStage s(c.level);
        if (c.mode) s.prefs().setInt("ModeNumber", *c.mode);
        s.begin();
        s.director->Success();
        s.run(Frames{1});
        s.director->BtnNext();
        // Whatever the mode, the success and the button together raise the index by exactly one
        // and let time run again, even when no scene is loaded.
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, c.level + 1);
        EXPECT_EQ(s.timeScale(), 1.0f);
        s.run(Frames{1});
        if (c.scene) {
            EXPECT_EQ(s.sceneName(), c.scene);
            // The scene name cannot reveal a reload, since it is the same before and after. The
            // old director being gone is what proves that the scene was really loaded again.
            EXPECT_EQ(s.engine.scene().findFirst<My_Game_Manager>(false), nullptr) << "a fresh scene";
        } else {
            EXPECT_NE(s.engine.scene().findFirst<My_Game_Manager>(false), nullptr) << "nothing loaded";
        }
        EXPECT_EQ(s.prefs().hasKey("UnlockMode"), c.unlocksMode);
    }
}

TEST(StoryDirector, HomeAndRestartLeaveTheLevelWithTimeRunning) {
    StoryStage s(3);
    s.begin();
    s.director->Failed();
    s.director->RestartBtn();
    s.run(Frames{1});
    EXPECT_EQ(s.sceneName(), "Story");
    // A failure does not raise the index, so restarting plays level 3 again.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 3);
    EXPECT_EQ(s.timeScale(), 1.0f);

    StoryStage home(3);
    home.begin();
    // Pausing has set the time scale to 0. The home button must set it back to 1, or the menu
    // would open with time standing still.
    home.director->Dia_Paused();
    home.director->HomeBtn();
    home.run(Frames{1});
    EXPECT_EQ(home.sceneName(), "MainMenuKOVA");
    EXPECT_EQ(home.timeScale(), 1.0f);
}

TEST(StoryDirector, SavedValuesOfAnySizeNeverOverflow) {
    StoryStage s(0);
    // Adding 100 to this value would overflow, so the total has to stop at INT_MAX. The other
    // extreme, INT_MIN, is below level 0 and simply rises by one.
    s.prefs().setInt("Total_Currency", INT_MAX - 50);
    s.prefs().setInt("Mission1", INT_MIN);
    s.begin();
    s.director->Success();
    s.run(Frames{1});
    EXPECT_EQ(s.prefs().getInt("Total_Currency"), INT_MAX);
    EXPECT_EQ(s.prefs().getInt("Mission1"), INT_MIN + 1);
    // Set directly, as no played level gets this far. The button must leave the index where it is,
    // because raising it would overflow.
    GlobalScripts::CurrLevelIndex = INT_MAX;
    s.prefs().setInt("ModeNumber", 2);
    s.director->BtnNext();
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, INT_MAX);
}

TEST(StoryDirector, ListsTooShortForTheLevelAreSkippedWithOneLineEach) {
    StoryStage s(25);
    // Emptied so that the kill below finds no goal for the level. The kill, the confirmed text and
    // the failure must each log the missing entry and go on, and the fail panel must still open.
    s.director->EnemiesToKill.clear();
    s.begin();
    s.director->ReportKill();
    s.director->OnObjectiveOk();
    s.director->Failed();
    EXPECT_TRUE(s.log.contains("My_Game_Manager.EnemiesToKill[25] is not in the list"));
    EXPECT_TRUE(s.log.contains("My_Game_Manager.storyOfLevel[25] is not in the list"));
    EXPECT_TRUE(s.log.contains("My_Game_Manager.Levels[25] is not in the list"));
    EXPECT_TRUE(s.log.contains("My_Game_Manager.PlayerPositions[25] is not in the list"));
    EXPECT_TRUE(s.active(s.director->FailPanel));
}

}  // namespace
}  // namespace cb
