#pragma once
// The director of the escape scene: ten levels (indices 0 to 9) played in mode 1.
//
// - Created: copies `GlobalScripts::CurrLevelIndex` into `currentlevel`; levels 1 to 4 open with
//   their cut scene (level 4 also shows the plastic bag and stops the traffic), and from level 6
//   on the player wears the prisoner's clothes.
// - Started: the mission text at once, unless the level opened with a cut scene (a scene event
//   then opens it).
// - Kills: the first-person kit's NPC damage reports each kill (`ReportKill`); only level 3 has
//   a goal.
// - Success after 3 s of play raises the level index first, then unlocks, pays 100 coins and
//   logs "Success" with the new index; failure logs "Fail" with the level's index. Home and next
//   ask for an interstitial.
// - A level ends once: a second success during the delay, or a success after a failure, does
//   nothing. "Mission1" never goes down, and a win unlocks at most one level beyond the one won
//   (winning the last won level again unlocks nothing more).
// - Every list and reference is read through checked access (one log line, step skipped).

#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Camera;
class SceneObject;
class SkinnedMeshRenderer;
class Text;

class My_Game_Manager1 : public Component {
public:
    static My_Game_Manager1* Instance();

    Ref<SceneObject> PlasticBag;
    Ref<Text> Coins;
    Ref<SceneObject> BULLETBTN, ZOOMBTN;
    std::vector<Ref<SceneObject>> Levels;
    Ref<Camera> PlayerCam;
    std::vector<Ref<SceneObject>> CutScene;
    Ref<SkinnedMeshRenderer> Bodyskin, hatskin;
    ResourceRef ChangeMaterialHat;
    std::vector<ResourceRef> BodyMaterials;
    std::vector<Ref<SceneObject>> Conversations;
    std::vector<Ref<SceneObject>> TalkFirst;
    std::vector<Ref<SceneObject>> nextbutton, okbutton;
    std::vector<Ref<SceneObject>> PlayerPositions;
    std::vector<Ref<SceneObject>> PlayerCarPosition;
    int currentlevel = 0;  // state: the level index, copied when the component is created
    Ref<SceneObject> MainPlayer;
    Ref<SceneObject> PlayerCar;
    Ref<SceneObject> UIObjects, HealthCanvas, SuccessPanel, FailPanel, PausePanel, ObjectivePanel;
    std::vector<std::string> storyOfLevel;
    Ref<Text> Mission_Text;
    std::string story;  // state: the text being typed
    std::vector<int> EnemiesToKill;
    int killCounter = 0;
    bool startCutScene = false;
    int Counter = 0;  // state: the dialogue step counter

    void onCreated() override;
    void onStarted() override;

    void _ChangeMaterials();
    void UpdateCoins();
    void LevelsandPositions();
    void MissionDialougs();
    void Clear_Text();
    void OnObjectiveOk();
    void KillsCheck();
    // One enemy died in this level: counts it, then applies the kill rule.
    void ReportKill();
    // The kit's weapon pickup: the fire and zoom buttons appear.
    void WeaponPickedUp();
    void FirstConversationbtn();
    void nextbtninConversation();
    void Success();
    Routine Success_Delay();
    void SuccessWithoutDelay();
    void Failed();
    void Dia_Paused();
    void ResumeBtn();
    void HomeBtn();
    void RestartBtn();
    void BtnNext();
    bool levelEnded() const { return levelEnded_; }

private:
    Routine PlayText();
    // Steps 1 to 5 of a success; returns the raised level index.
    int succeed();
    void show(const Ref<SceneObject>& ref, bool active, const char* field);
    void showEntry(std::vector<Ref<SceneObject>>& list, int index, bool active, const char* field);
    void showControls(bool active);

    bool levelEnded_ = false;
    RoutineId typing_;
};

}  // namespace cb
