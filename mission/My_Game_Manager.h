#pragma once
// The director of the story scene: 21 levels (indices 0 to 20) of the prisoner's story.
//
// - Created: copies `GlobalScripts::CurrLevelIndex` into `currentlevel` and arranges the scene
//   for that level (policeman, traffic, the level's extra objects, the boat held still).
// - Started: coin label, music volume, the player's body material by level, then the level's
//   opening: the ringing phone (level 0), an opening cut scene while its flag is set, level 17's
//   cut scene with the mission text 8.5 s later, or at once the mission text.
// - Each frame: while the phone rings its panel stays up; each opening whose flag a cut scene has
//   cleared opens the mission text and places the player, once per scene.
// - Kills: whatever kills an enemy raises `killCounter` and calls `KillsCheck` (`ReportKill`
//   does both); the level's rules run in their fixed order.
// - A level ends once: after the first success or failure has begun, every later route to an
//   end (another kill at a goal, the arrest's end, a phase end, the timer) does nothing and pays
//   nothing.
// - Every list and reference is read through checked access: a miss logs one line naming the
//   field and index and the step is skipped.
// - Dialogue handlers and the scripted set pieces of the levels live in their own source files
//   (conversations, events); this is one component.

#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class AudioSource;
class Button;
class SceneObject;
class Text;

class My_Game_Manager : public Component {
public:
    static My_Game_Manager* Instance();

    Ref<Text> Coins;
    Ref<AudioSource> GP_Music;
    std::vector<Ref<SceneObject>> Levels;
    std::vector<Ref<SceneObject>> Guards_Civilian;
    std::vector<Ref<SceneObject>> CutScenes;
    Ref<SceneObject> phonecall_CutScene;
    Ref<SceneObject> Party_cutScene;
    Ref<SceneObject> Arrest_Scene;
    Ref<SceneObject> Final_Escape_Boat;
    Ref<SceneObject> Level_15_Destin;
    std::vector<Ref<SceneObject>> Conversations;
    std::vector<Ref<SceneObject>> TalkFirst;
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
    std::vector<Ref<SceneObject>> PlayerPositions;
    int currentlevel = 0;  // state: the level index, copied when the component is created
    Ref<SceneObject> Player;
    Ref<SceneObject> Player_;
    ResourceRef Original, ChangeMaterial, Date_Dress, New_Prisoner;
    Ref<SceneObject> ToChange;
    Ref<SceneObject> UIObjects;
    Ref<SceneObject> HealthCanvas;
    Ref<SceneObject> SuccessPanel, FailPanel, PausePanel, ObjectivePanel;
    std::vector<std::string> storyOfLevel;
    Ref<Text> Mission_Text;
    std::string story;  // state: the text being typed
    std::vector<int> EnemiesToKill;
    int killCounter = 0;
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
    int Counter = 0;  // state: the step counter shared by ten dialogues
    int count = 0;    // state: the tenth dialogue's own step counter

    void onCreated() override;
    void onStarted() override;
    void onTick() override;

    // Core.
    void LevelsandPositions();
    void MissionDialougs();
    void Clear_Text();
    void OnObjectiveOk();
    void KillsCheck();
    // One enemy died in this level: counts it, then applies the kill rules.
    void ReportKill();
    void UpdateCoins();
    void Success();
    Routine Success_Delay();
    void Dia_Success();
    void Failed();
    void Dia_Paused();
    void ResumeBtn();
    void HomeBtn();
    void RestartBtn();
    void BtnNext();
    // True once a success or failure of this level has begun.
    bool levelEnded() const { return levelEnded_; }
    // What `cellblock validate` asks of the scene: index lists covering every level, the
    // dialogues with their lines and buttons, and every object, material and component the rules
    // read.
    void checkContent(CheckContext& ctx) const;

    // Conversations.
    void FirstConversationbtn();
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
    void nextbtninConversation();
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
    void checkDialogues(CheckContext& ctx) const;
    Routine PlayText();
    // One press of dialogue `dialogue`'s ok button (0 for the first dialogue).
    void stepConversation(int dialogue);
    void show(const Ref<SceneObject>& ref, bool active, const char* field);
    void showEntry(std::vector<Ref<SceneObject>>& list, int index, bool active, const char* field);
    void showControls(bool active);
    void setBodyMaterial(const ResourceRef& material, const char* field);
    // Starts ending the level; false when an end has already begun.
    bool beginEnd();

    bool levelEnded_ = false;
    RoutineId typing_;
};

}  // namespace cb
