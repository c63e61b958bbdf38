#pragma once
// The director of the story scene: the prisoner's story, one level at a time (indices 0 to the
// last row of `StoryLevels`, which holds what differs by level).
//
// - Created: copies `GlobalScripts::CurrLevelIndex` into `currentlevel` and arranges the scene
//   for that level's row (policeman, traffic, the row's extra objects, the boat held still).
// - Started: coin label, music volume, the player's body material by the row, then the row's
//   opening: the ringing phone, an opening cut scene while its flag is set, a cut scene with the
//   mission text some seconds later, or at once the mission text.
// - Each frame: while the phone rings its panel stays up; an opening whose flag a cut scene has
//   cleared opens the mission text and places the player, once per scene.
// - Kills: whatever kills an enemy raises `killCounter` and calls `KillsCheck` (`ReportKill`
//   does both); the row's kill rules run in their order.
// - A level ends once: after the first success or failure has begun, every later route to an
//   end (another kill at a goal, the arrest's end, a phase end, the timer) does nothing and pays
//   nothing.
// - Every list and reference is read through checked access: a miss logs one line naming the
//   field and index and the step is skipped.
// - Dialogue handlers and the scripted set pieces of the levels live in their own source files
//   (conversations, events); this is one component.

#include <set>
#include <string>
#include <vector>

#include "mission/MissionDirector.h"
#include "mission/StoryLevels.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class AudioSource;
class Button;
class SceneObject;
class Text;

class My_Game_Manager : public MissionDirector {
public:
    static My_Game_Manager* Instance();

    Ref<AudioSource> GP_Music;
    std::vector<Ref<SceneObject>> Guards_Civilian;
    std::vector<Ref<SceneObject>> CutScenes;
    Ref<SceneObject> phonecall_CutScene;
    Ref<SceneObject> Party_cutScene;
    Ref<SceneObject> Arrest_Scene;
    Ref<SceneObject> Final_Escape_Boat;
    Ref<SceneObject> Level_15_Destin;
    std::vector<Ref<SceneObject>> TalkWithPrisonersGang;
    std::vector<Ref<SceneObject>> TalkAgainwithjailer;
    std::vector<Ref<SceneObject>> TalkWithfrndsinJail;
    std::vector<Ref<SceneObject>> Talkwithcivilian;
    std::vector<Ref<SceneObject>> TalkwithMaleCivilian;
    std::vector<Ref<SceneObject>> Conver_With_G;
    std::vector<Ref<SceneObject>> Conver_With_Frnd;
    std::vector<Ref<SceneObject>> Conver_With_Boss_Friends;
    std::vector<Ref<SceneObject>> Conver_With_Boss;
    std::vector<Ref<SceneObject>> Con_W_C;
    Ref<SceneObject> nextbutton, nextbtn2, nextbtn3, nextbtn4, nextbtn5, nextbtn6, nextbtn7, nextbtn8, nextbtn9,
        nextbtn10, nextbtn11;
    Ref<SceneObject> okbutton, okbtn2, okbtn3, okbtn4, okbtn5, okbtn6, okbtn7, okbtn8, okbtn9, okbtn10, okbtn11;
    std::vector<Ref<SceneObject>> EnemyafterConversation;
    std::vector<Ref<SceneObject>> PushUpsPunishment;
    Ref<SceneObject> GoToCell;
    Ref<SceneObject> fadeimg;
    std::vector<Ref<SceneObject>> GateBreakThings;
    Ref<SceneObject> Player;
    Ref<SceneObject> Player_;
    ResourceRef Original, ChangeMaterial, Date_Dress, New_Prisoner;
    Ref<SceneObject> ToChange;
    Ref<SceneObject> KillBoss;
    Ref<SceneObject> Boss;
    Ref<SceneObject> Civilianfighter;
    Ref<SceneObject> CounterCheckInMall;
    Ref<SceneObject> Bag;
    bool first = false, Second = false, four = false, Twelveth = false, Thirteenth = false, Fourth = false;
    bool ringtone = false;
    Ref<SceneObject> RingcallPanel;
    Ref<SceneObject> PoliceManFollow;
    Ref<SceneObject> CarPosition, CarPositioninlevel2, CarPositioninlevel3, CarPosition4, CarPosition5, CarPosition6,
        CarPosition7;
    Ref<SceneObject> Playercar;
    Ref<SceneObject> All_Elements_Level_20;
    std::vector<Ref<SceneObject>> dummy;
    std::vector<Ref<SceneObject>> Instructions_;
    Ref<SceneObject> Remaing_Enemies;
    Ref<SceneObject> Gf;
    Ref<Button> Change_Cloth_On;
    // State: set once the opening of level 0, 1, 11, 3, 13 or 14 has finished.
    bool once = false, twice = false, tenth = false, forth = false, thirteenth = false, fourth = false;
    int count = 0;  // state: the tenth dialogue's own step counter

    void onCreated() override;
    void onStarted() override;
    void onTick() override;

    // Core.
    void LevelsandPositions() override;
    void OnObjectiveOk() override;
    void KillsCheck() override;
    void Success() override;
    Routine Success_Delay();
    void Dia_Success();
    void Failed() override;
    void HomeBtn() override;
    void BtnNext() override;
    SceneObject* playerFigure() const override { return Player.get(); }
    SceneObject* playerCar() const override { return Playercar.get(); }
    SceneObject* carMarker() const override;
    // What `cellblock validate` asks of the scene: index lists covering every level, each level's
    // row with what it names, the dialogues with their lines and buttons, and every object,
    // material and component the rules read.
    void checkContent(CheckContext& ctx) const;

    // Conversations.
    void FirstConversationbtn() override;
    void SecondConversationbtn();
    void ThirdConversationbtn();
    void FourthConversationbtn();
    void FifthConversationbtn();
    void SixthConversationbtn();
    void SeventhConversationbtn();
    void EighthConversationbtn();
    void NinthConversationbtn();
    void TenthConversationbtn();
    void EleventhConversationbtn();
    void nextbtninConversation() override;
    void NextBtn_In_Level_Twenty();
    void ConversationfinishWithprisonerGangters();
    void CivilianOn();
    void CIviLLian();
    void Next_Instruction_Btn();

    // Scripted events.
    void AttendCall();
    void falsefirst();
    void falssecond();
    void falsefourth();
    void falseTenth();
    void falseThirteenth();
    void falseFourth();
    void C_Off();
    void Arrest();
    void ArrestSuccess();
    Routine ArrestSceneOffDelay();
    void CutSceneDelay();
    void Bossenemyon();
    void BagOn();
    Routine AfterRobMallBagOn();
    void ALLThingsofPunishmentOn();
    void ALLThingsofPunishmentOff();
    void AllBreakDoorThingsOn();
    void AllBreakDoorThingsOff();
    void BoatStop();
    void BoatRun();
    void Change_Pri();
    void Level_20_Cut_scene_Fun();
    void onCutsceneEnable();

private:
    // The problems of one check, each place remembered, so that a later rule can leave alone a
    // place an earlier one has named.
    class ReportedPlaces : public CheckContext {
    public:
        explicit ReportedPlaces(CheckContext& inner) : inner_(inner) {}
        void problem(const std::string& field, std::string message) override;
        void problemOnce(const std::string& field, std::string message);

    private:
        CheckContext& inner_;
        std::set<std::string> places_;
    };
    void checkDialogues(CheckContext& ctx) const;
    void checkLevelRows(ReportedPlaces& ctx) const;
    // One press of dialogue `dialogue`'s ok button (0 for the first dialogue).
    void stepConversation(int dialogue);
    // Shows or hides an object a level's row names.
    void show(const DirectorObject& what, bool active);
    using MissionDirector::show;
    void setBodyMaterial(ResourceRef My_Game_Manager::*material);
    void applyKillStep(KillStep step);
    const StoryLevel& level() const;
    bool openingTextShown_ = false;  // C_Off has closed the opening's cut scene
};

}  // namespace cb
