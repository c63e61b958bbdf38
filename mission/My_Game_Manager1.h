#pragma once
// The director of the escape scene: its levels (the rows of `EscapeLevels`, which hold what
// differs by level) played in mode 1.
//
// - Created: copies `GlobalScripts::CurrLevelIndex` into `currentlevel`; a level whose row has
//   an opening cut scene shows it (one may also show the plastic bag and stop the traffic), and
//   a row may dress the player in the prisoner's clothes.
// - Started: the mission text at once, unless the level opened with a cut scene (a scene event
//   then opens it).
// - Kills: the first-person kit's NPC damage reports each kill (`ReportKill`); a row says
//   whether reaching the goal wins.
// - Success after 3 s of play raises the level index first, then unlocks, pays 100 coins and
//   logs "Success" with the new index; failure logs "Fail" with the level's index. Home and next
//   ask for an interstitial.
// - A level ends once: a second success during the delay, or a success after a failure, does
//   nothing. "Mission1" never goes down, and a win unlocks at most one level beyond the one won
//   (winning the last won level again unlocks nothing more).
// - Every list and reference is read through checked access (one log line, step skipped).

#include <string>
#include <vector>

#include "mission/MissionDirector.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Camera;
class SceneObject;
class SkinnedMeshRenderer;
class Text;

struct EscapeLevel;

class My_Game_Manager1 : public MissionDirector {
public:
    static My_Game_Manager1* Instance();

    Ref<SceneObject> PlasticBag;
    Ref<SceneObject> BULLETBTN, ZOOMBTN;
    Ref<Camera> PlayerCam;
    std::vector<Ref<SceneObject>> CutScene;
    Ref<SkinnedMeshRenderer> Bodyskin, hatskin;
    ResourceRef ChangeMaterialHat;
    std::vector<ResourceRef> BodyMaterials;
    std::vector<Ref<SceneObject>> nextbutton, okbutton;
    std::vector<Ref<SceneObject>> PlayerCarPosition;
    Ref<SceneObject> MainPlayer;
    Ref<SceneObject> PlayerCar;
    bool startCutScene = false;

    void onCreated() override;
    void onStarted() override;

    void _ChangeMaterials();
    void LevelsandPositions() override;
    void MissionDialougs() override;
    void OnObjectiveOk() override;
    void KillsCheck() override;
    // The kit's weapon pickup: the fire and zoom buttons appear.
    void WeaponPickedUp();
    void FirstConversationbtn() override;
    void nextbtninConversation() override;
    void Success() override;
    Routine Success_Delay();
    void SuccessWithoutDelay();
    void Failed() override;
    void HomeBtn() override;
    void BtnNext() override;
    SceneObject* playerFigure() const override { return MainPlayer.get(); }
    SceneObject* playerCar() const override { return PlayerCar.get(); }
    SceneObject* carMarker() const override;

private:
    // Steps 1 to 5 of a success; returns the raised level index.
    int succeed();
    const EscapeLevel& level() const;
};

}  // namespace cb
