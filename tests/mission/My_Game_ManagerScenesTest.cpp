// The story director's dialogues and scripted set pieces.
#include <gtest/gtest.h>

#include "mission/MissionHooks.h"
#include "platform/core/ClassRegistry.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/fps/NpcShooter.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "tests/mission/StoryStage.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;
using test::StoryStage;

// Which line of a dialogue is shown, -1 when none or more than one.
int shownLine(const StoryStage& s, const std::vector<Ref<SceneObject>>& lines) {
    // A second active line returns -1 early, so comparing the result with an index proves two
    // things at once: that line is shown and the previous one was hidden.
    int shown = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (s.entryActive(lines, i)) {
            if (shown >= 0) return -1;
            shown = i;
        }
    return shown;
}

TEST(StoryDialogues, EachHandlerStepsItsLinesAndSwapsItsButtonsAtTheLastLine) {
    // Pointers to members let one loop drive eleven handlers that differ only in their method,
    // list, buttons and length. A new dialogue needs only a new row.
    struct Case {
        void (My_Game_Manager::*press)();
        std::vector<Ref<SceneObject>> My_Game_Manager::*lines;
        Ref<SceneObject> My_Game_Manager::*next;
        Ref<SceneObject> My_Game_Manager::*ok;
        int lineCount;
    };
    using G = My_Game_Manager;
    // The lengths matter because each handler must stop at its own last line: most have 5, the
    // eighth has 12, the tenth 13 and the eleventh 8.
    const Case cases[] = {
        {&G::FirstConversationbtn, &G::TalkFirst, &G::nextbutton, &G::okbutton, 5},
        {&G::SecondConversationbtn, &G::TalkWithPrisonersGang, &G::nextbtn2, &G::okbtn2, 5},
        {&G::ThirdConversationbtn, &G::TalkAgainwithjailer, &G::nextbtn3, &G::okbtn3, 5},
        {&G::FourthConversationbtn, &G::TalkWithfrndsinJail, &G::nextbtn4, &G::okbtn4, 5},
        {&G::FifthConversationbtn, &G::Talkwithcivilian, &G::nextbtn5, &G::okbtn5, 5},
        {&G::SixthConversationbtn, &G::TalkwithMaleCivilian, &G::nextbtn6, &G::okbtn6, 5},
        {&G::SeventhConversationbtn, &G::Conver_With_G, &G::nextbtn7, &G::okbtn7, 5},
        {&G::EighthConversationbtn, &G::Conver_With_Frnd, &G::nextbtn8, &G::okbtn8, 12},
        {&G::NinthConversationbtn, &G::Conver_With_Boss_Friends, &G::nextbtn9, &G::okbtn9, 5},
        {&G::TenthConversationbtn, &G::Conver_With_Boss, &G::nextbtn10, &G::okbtn10, 13},
        {&G::EleventhConversationbtn, &G::Con_W_C, &G::nextbtn11, &G::okbtn11, 8},
    };
    int dialogue = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dialogue " << ++dialogue);
        // Each dialogue gets a new stage. Most handlers share one counter, so on a common stage
        // the second dialogue would start where the first one stopped.
        StoryStage s(4);
        auto& d = *s.director;
        s.begin();
        auto& lines = d.*c.lines;
        lines[0]->setActive(true);
        for (int press = 1; press < c.lineCount - 1; ++press) {
            (d.*c.press)();
            EXPECT_EQ(shownLine(s, lines), press);
            EXPECT_TRUE(s.active(d.*c.ok));
            EXPECT_FALSE(s.active(d.*c.next));
        }
        (d.*c.press)();
        EXPECT_EQ(shownLine(s, lines), c.lineCount - 1);
        EXPECT_TRUE(s.active(d.*c.next));
        EXPECT_FALSE(s.active(d.*c.ok));
        // Past the last line nothing changes.
        (d.*c.press)();
        (d.*c.press)();
        EXPECT_EQ(shownLine(s, lines), c.lineCount - 1);
        // The tenth handler counts in count and the others in Counter. The one not used stays 0,
        // so the sum gives the position for every row, for example 0 + 12 for the 13-line
        // dialogue.
        EXPECT_EQ(d.Counter + d.count, c.lineCount - 1);
    }
}

TEST(StoryDialogues, TheSharedCounterCarriesOverWhileTheTenthKeepsItsOwn) {
    StoryStage s(4);
    auto& d = *s.director;
    s.begin();
    d.TalkFirst[0]->setActive(true);
    for (int i = 0; i < 4; ++i) d.FirstConversationbtn();
    // A second five-line dialogue on the same counter begins where the first ended: nothing.
    d.TalkWithPrisonersGang[0]->setActive(true);
    d.SecondConversationbtn();
    EXPECT_EQ(shownLine(s, d.TalkWithPrisonersGang), 0);
    EXPECT_EQ(d.Counter, 4);
    // The eight-line dialogue continues from 4: three presses to its end.
    d.Con_W_C[4]->setActive(true);
    // Three presses take the shared counter from 4 to 7, the last index of this list. The tenth
    // dialogue later logs that 7, although its own count is only 1.
    for (int i = 0; i < 3; ++i) d.EleventhConversationbtn();
    EXPECT_EQ(shownLine(s, d.Con_W_C), 7);
    EXPECT_TRUE(s.active(d.nextbtn11));
    EXPECT_TRUE(s.log.contains("CounterValue6"));
    // The tenth counts on its own and logs the shared one.
    d.Conver_With_Boss[0]->setActive(true);
    d.TenthConversationbtn();
    EXPECT_EQ(d.count, 1);
    EXPECT_EQ(shownLine(s, d.Conver_With_Boss), 1);
    EXPECT_TRUE(s.log.contains("CounterValue7"));
}

TEST(StoryDialogues, TheNextButtonClosesTheLevelsPanelAndRunsItsFollowUp) {
    struct Case {
        int level;
        int panel;  // -1: no row
    };
    // The panel is an index into Conversations and does not follow from the level by a formula:
    // level 7 closes panel 3 and level 11 closes panel 4. Level 20 closes panel 10, since panel 9
    // has its own button. Level 8 has no row, so nothing may close.
    const Case cases[] = {{4, 0},  {5, 1},  {6, 2},  {7, 3},   {11, 4}, {12, 5},
                          {17, 6}, {18, 7}, {19, 8}, {20, 10}, {8, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        StoryStage s(c.level);
        auto& d = *s.director;
        s.begin();
        // With all the panels open, the loop below can tell that exactly one was closed. The
        // controls are hidden for the same reason, so that their return is visible.
        for (auto& panel : d.Conversations) panel->setActive(true);
        d.UIObjects->setActive(false);
        d.HealthCanvas->setActive(false);
        d.nextbtninConversation();
        EXPECT_TRUE(s.active(d.UIObjects));
        EXPECT_TRUE(s.active(d.HealthCanvas));
        // Level 18 follows up with a success, which shows its panel a frame later. Without this
        // frame that row would fail.
        s.run(Frames{1});
        for (int i = 0; i < 11; ++i) EXPECT_EQ(s.entryActive(d.Conversations, i), i != c.panel) << "panel " << i;
        EXPECT_EQ(s.active(d.SuccessPanel), c.level == 18);
        EXPECT_EQ(s.entryActive(d.CutScenes, 11), c.level == 19);
    }
}

TEST(StoryDialogues, LevelTwentysFinalPanelEndsTheLevel) {
    StoryStage s(20);
    auto& d = *s.director;
    s.begin();
    d.Conversations[9]->setActive(true);
    d.Conversations[10]->setActive(true);
    // Level 20 needs two steps: this button closes panel 10 and leaves 9 open, then the level's
    // own handler closes 9 and ends the level with the normal 100 coins.
    d.nextbtninConversation();
    EXPECT_TRUE(s.entryActive(d.Conversations, 9));
    EXPECT_FALSE(s.entryActive(d.Conversations, 10));
    d.NextBtn_In_Level_Twenty();
    s.run(Frames{1});
    EXPECT_FALSE(s.entryActive(d.Conversations, 9));
    EXPECT_TRUE(s.active(d.SuccessPanel));
    EXPECT_EQ(s.prefs().getInt("Total_Currency"), 100);
}

TEST(StoryDialogues, ArmingEnablesEachCharactersPartsAndSkipsWhatAGuardLacks) {
    StoryStage s(12);
    auto& d = *s.director;
    // Adds the parts in a disabled state, so finding them enabled later proves that the arming did
    // it. Without the gun the character has only its agent and its brain.
    auto disabledOn = [&](SceneObject& o, bool gun) {
        s.engine.addComponent<NavMeshAgent>(o).setEnabled(false);
        s.engine.addComponent<NpcBrain>(o).setEnabled(false);
        if (gun) s.engine.addComponent<NpcShooter>(o).setEnabled(false);
    };
    SceneObject& armed = s.engine.createObject("Guard", s.world);
    SceneObject& unarmed = s.engine.createObject("Civilian", s.world);
    disabledOn(armed, true);
    disabledOn(unarmed, false);
    d.Guards_Civilian = {&armed, &unarmed};
    s.begin();
    d.CIviLLian();
    for (SceneObject* o : {&armed, &unarmed}) {
        EXPECT_TRUE(o->getComponent<NavMeshAgent>()->enabled());
        EXPECT_TRUE(o->getComponent<NpcBrain>()->enabled());
    }
    EXPECT_TRUE(armed.getComponent<NpcShooter>()->enabled());
    EXPECT_FALSE(s.log.contains("has no NpcShooter")) << "a missing gun is no fault here";
    // The gangsters and the boss must carry every part; a missing one is reported.
    d.EnemyafterConversation = {&unarmed};
    // The civilian is used again on purpose: it has an agent and a brain but no FightingPed_AA.
    // This list tolerates no gaps, so the missing part must be logged, whereas the guards' missing
    // gun was passed over.
    d.ConversationfinishWithprisonerGangters();
    EXPECT_TRUE(s.log.contains("Civilian has no FightingPed_AA"));
}

TEST(StoryEvents, TheArrestEndsTheLevelAndItsSceneGoesHalfASecondOfRealTimeLater) {
    StoryStage s(3);
    auto& d = *s.director;
    s.prefs().setInt("ModeNumber", 1);
    s.prefs().setInt("Mission1", 3);
    s.begin();
    // Four kills meet the goal of level 3, and the arrest scene follows after 3 s: still hidden at
    // 2.9 and shown at 3.1.
    for (int i = 0; i < 4; ++i) d.ReportKill();
    s.run(Seconds{2.9});
    EXPECT_FALSE(s.active(d.Arrest_Scene));
    s.run(Seconds{0.2});
    EXPECT_TRUE(s.active(d.Arrest_Scene));
    d.ArrestSuccess();
    EXPECT_TRUE(s.active(d.SuccessPanel));
    EXPECT_EQ(s.timeScale(), 0.0f);
    EXPECT_EQ(s.prefs().getInt("Mission1"), 4);
    // Ending by arrest raises the unlocked level from 3 to 4 but pays nothing, so the coin key
    // must not even exist.
    EXPECT_FALSE(s.prefs().hasKey("Total_Currency"));
    // The success has set the time scale to 0, so a wait in game time would never finish. The
    // arrest scene is still there after 0.45 s of real time and gone after 0.55 s.
    s.run(Seconds{0.45});
    EXPECT_TRUE(s.active(d.Arrest_Scene));
    s.run(Seconds{0.1});
    EXPECT_FALSE(s.active(d.Arrest_Scene));
}

TEST(StoryEvents, TheArrestInModeTwoOrAnotherLevel) {
    StoryStage two(3);
    two.prefs().setInt("ModeNumber", 2);
    two.begin();
    two.director->ArrestSuccess();
    EXPECT_TRUE(two.active(two.director->SuccessPanel));
    // In mode 2 the arrest still shows the success panel but does not write the unlocked level.
    EXPECT_FALSE(two.prefs().hasKey("Mission1"));

    StoryStage other(7);
    other.begin();
    other.director->Arrest();
    other.director->ArrestSuccess();
    // One second is twice the half second after which level 3 removes the scene, so the scene
    // still being there shows that the removal is tied to the level.
    other.run(Seconds{1});
    EXPECT_TRUE(other.active(other.director->Arrest_Scene));
}

TEST(StoryEvents, TheBagAppearsAfterOneSecondOfPlayEvenWhenAskedWhilePaused) {
    StoryStage s(6);
    auto& d = *s.director;
    s.begin();
    d.Dia_Paused();
    d.BagOn();
    // The request is kept while the game is paused but its second does not run, so two seconds
    // change nothing. After resuming, 0.9 s is too early and 1.05 s is enough.
    s.run(Seconds{2});
    EXPECT_FALSE(s.active(d.Bag));
    d.ResumeBtn();
    s.run(Seconds{0.9});
    EXPECT_FALSE(s.active(d.Bag));
    s.run(Seconds{0.15});
    EXPECT_TRUE(s.active(d.Bag));
}

TEST(StoryEvents, PhasesStartAndEnd) {
    StoryStage s(7);
    auto& d = *s.director;
    s.begin();
    d.ALLThingsofPunishmentOn();
    EXPECT_TRUE(s.entryActive(d.PushUpsPunishment, 0) && s.entryActive(d.PushUpsPunishment, 1));
    // Hidden by hand first, since otherwise the check that the end of the phase brings the
    // controls back would pass without any work being done.
    d.UIObjects->setActive(false);
    d.ALLThingsofPunishmentOff();
    EXPECT_FALSE(s.entryActive(d.PushUpsPunishment, 0) || s.entryActive(d.PushUpsPunishment, 1));
    EXPECT_TRUE(s.active(d.GoToCell) && s.active(d.fadeimg) && s.active(d.UIObjects));
    d.AllBreakDoorThingsOn();
    EXPECT_TRUE(s.entryActive(d.GateBreakThings, 1));
    d.AllBreakDoorThingsOff();
    // In level 7 the end of the door phase is an ordinary success, which needs this frame before
    // its panel and coins appear. The level 5 part below runs no extra frame.
    s.run(Frames{1});
    EXPECT_FALSE(s.entryActive(d.GateBreakThings, 1));
    EXPECT_TRUE(s.active(d.SuccessPanel));
    EXPECT_EQ(s.prefs().getInt("Total_Currency"), 100);

    // In level 5 the door phase's end is the dialogue success: at once, no coins.
    StoryStage five(5);
    five.begin();
    five.director->AllBreakDoorThingsOff();
    EXPECT_TRUE(five.active(five.director->SuccessPanel));
    EXPECT_FALSE(five.prefs().hasKey("Total_Currency"));
}

TEST(StoryEvents, OnlyTheThirteenthAndFourteenthCutScenesTurnTheMusicBackOn) {
    for (int level : {13, 14}) {
        StoryStage s(level);
        auto& d = *s.director;
        // These flags hold the cut scenes open. Each closing method clears its own one, and the
        // next frame then opens the mission text.
        d.Thirteenth = d.Fourth = true;
        s.begin();
        EXPECT_FALSE(s.music->enabled());
        (level == 13) ? d.falseThirteenth() : d.falseFourth();
        EXPECT_TRUE(s.music->enabled());
        EXPECT_FALSE(s.entryActive(d.CutScenes, level == 13 ? 4 : 6));
        s.run(Frames{1});
        EXPECT_TRUE(s.active(d.ObjectivePanel));
    }
    StoryStage s(11);
    // Switched off beforehand, so that a closing method which wrongly turned the music on would be
    // noticed.
    s.music->setEnabled(false);
    s.begin();
    s.director->falseTenth();
    // Not the method used for level 14 above: falsefourth and falseFourth differ only in one
    // capital letter, and only the one with the capital turns the music on.
    s.director->falsefourth();
    EXPECT_FALSE(s.music->enabled());
}

TEST(StoryEvents, ChangeOfClothesAndTheClosingCutScene) {
    StoryStage s(19);
    auto& d = *s.director;
    s.begin();
    d.Change_Pri();
    EXPECT_EQ(s.skin->material().name, "New_Prisoner");
    EXPECT_FALSE(d.Change_Cloth_On->object().activeSelf());
    // Shown by hand so that hiding it can be observed. Closing panel 8 hides these elements and
    // starts cut scene 11, and the handler after it reverses both and returns the controls.
    d.All_Elements_Level_20->setActive(true);
    d.Conversations[8]->setActive(true);
    d.nextbtninConversation();
    EXPECT_FALSE(s.active(d.All_Elements_Level_20));
    EXPECT_TRUE(s.entryActive(d.CutScenes, 11));
    d.Level_20_Cut_scene_Fun();
    EXPECT_TRUE(s.active(d.All_Elements_Level_20));
    EXPECT_FALSE(s.entryActive(d.CutScenes, 11));
    EXPECT_TRUE(s.active(d.UIObjects));
}

TEST(StoryEvents, ACutSceneSwitchesOffTheControlsAndThePlayerCamera) {
    {
        StoryStage s(13);
        SceneObject& rig = s.engine.createObject("Vehicles", s.world);
        auto& manager = s.engine.addComponent<VehicleManager>(rig);
        auto& camera = s.engine.addComponent<PlayerCamera>(s.engine.createObject("PlayerCam", &rig));
        // The cut scene handler reaches the player camera through the vehicle manager, so the
        // camera has to be registered here. Creating it under the rig would not be enough to prove
        // that path.
        manager.setCameras(&camera, nullptr);
        s.begin();
        s.director->UIObjects->setActive(true);
        s.director->onCutsceneEnable();
        EXPECT_FALSE(s.active(s.director->UIObjects));
        EXPECT_FALSE(camera.enabled());
    }
    StoryStage bare(13);
    bare.begin();
    // Without a vehicle manager the handler writes a log line and carries on, so a scene without
    // vehicles can still play its cut scenes.
    bare.director->onCutsceneEnable();
    EXPECT_TRUE(bare.log.contains("no vehicle manager with a player camera"));
}

TEST(StoryEvents, AKillOfTheKitsNpcsCountsWithTheStoryDirectorOfItsOwnEngine) {
    StoryStage s(20);
    StoryStage other(20);  // made last: the process's current engine
    s.begin();
    other.begin();
    provideMissionHooks(s.engine);
    provideMissionHooks(other.engine);
    Engine& e = s.engine;
    NpcDamage& guard = e.addComponent<NpcDamage>(e.createObject("Guard", s.world));
    // Level 20 ends at its third kill, below the goal of 4 that the stage stores. The counter
    // changes at once, while the success panel needs the frame that follows.
    for (int i = 0; i < 3; ++i) guard.reportKill();
    EXPECT_EQ(s.director->killCounter, 3);
    EXPECT_EQ(other.director->killCounter, 0);
    s.run(Frames{1});
    EXPECT_TRUE(s.active(s.director->SuccessPanel)) << "level 20's third kill ends it";
}

}  // namespace
}  // namespace cb
