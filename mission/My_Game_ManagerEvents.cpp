// The director's scripted set pieces: the phone, the ends of the opening cut scenes, the arrest,
// the boss, the bag, the punishment and door-breaking phases, the boat, the change of clothes and
// the closing cut scene.
#include "mission/My_Game_Manager.h"

#include "mission/MissionRules.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/character/SplineFollower.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/ui/Button.h"

namespace cb {

namespace {
// The arrest scene stays up this long in real time, so that it goes while the game is paused.
constexpr double kArrestSceneSeconds = 0.5;
// Waited with `waitSeconds`, not with the real-time wait the arrest scene uses.
constexpr double kBagDelay = 1.0;
}  // namespace

// Swaps the ringing panel for the call's cut scene and clears `ringtone`.
void My_Game_Manager::AttendCall() {
    show(&My_Game_Manager::RingcallPanel, false);
    show(&My_Game_Manager::phonecall_CutScene, true);
    ringtone = false;
}

void My_Game_Manager::falsefirst() { first = false; }
void My_Game_Manager::falssecond() { Second = false; }
// Clears `four` only. `falseFourth`, which differs just by a capital letter, clears `Fourth` and
// also closes a cut scene, so take care which one an event is bound to.
void My_Game_Manager::falsefourth() { four = false; }
void My_Game_Manager::falseTenth() { Twelveth = false; }

// Ends cut scene 4: its flag goes down, the scene is hidden and the gameplay music is switched on
// again. `falseFourth` does the same for cut scene 6.
void My_Game_Manager::falseThirteenth() {
    Thirteenth = false;
    showEntry(&My_Game_Manager::CutScenes, 4, false);
    if (AudioSource* music = refTarget(*this, &My_Game_Manager::GP_Music)) music->setEnabled(true);
}

void My_Game_Manager::falseFourth() {
    Fourth = false;
    showEntry(&My_Game_Manager::CutScenes, 6, false);
    if (AudioSource* music = refTarget(*this, &My_Game_Manager::GP_Music)) music->setEnabled(true);
}

void My_Game_Manager::C_Off() {
    // Once: a skip closes the cut scene before the opening's timer comes round.
    if (openingTextShown_) return;
    // Set before the mission text opens, so whichever of the skip and the timer comes second
    // returns above and the text is not opened twice.
    openingTextShown_ = true;
    showEntry(&My_Game_Manager::CutScenes, 10, false);
    MissionDialougs();
}

void My_Game_Manager::Arrest() { show(&My_Game_Manager::Arrest_Scene, true); }

// `beginEnd` lets only the first end of the level through, so a repeated call neither unlocks
// again nor reopens the panel.
void My_Game_Manager::ArrestSuccess() {
    if (!beginEnd()) return;
    // Progress is touched only in mode 1; in other modes the panel still appears.
    if (engine().prefs().getInt(progress::kMode) == 1) mission::applyUnlockRule(engine().prefs(), currentlevel);
    show(&My_Game_Manager::SuccessPanel, true);
    showControls(false);
    // The routine waits in real time, so it still hides the scene after time is stopped on the
    // next line. With `waitSeconds` it would hang on the stopped clock.
    if (level().arrestEnds) startRoutine(ArrestSceneOffDelay());
    engine().time().setTimeScale(0);
}

Routine My_Game_Manager::ArrestSceneOffDelay() {
    co_await waitRealSeconds(kArrestSceneSeconds);
    show(&My_Game_Manager::Arrest_Scene, false);
}

void My_Game_Manager::CutSceneDelay() { showEntry(&My_Game_Manager::CutScenes, 2, true); }

// The prompt is hidden before the boss is looked up, so it goes away even if there is no boss to
// arm.
void My_Game_Manager::Bossenemyon() {
    show(&My_Game_Manager::KillBoss, false);
    SceneObject* boss = refTarget(*this, &My_Game_Manager::Boss);
    if (!boss) return;
    mission::enableByClass(*this, *boss, "FightingPed_AA");
    mission::enableByClass(*this, *boss, "NavMeshAgent");
    mission::enableByClass(*this, *boss, "NpcBrain");
}

// Returns at once; the bag appears later, from the routine.
void My_Game_Manager::BagOn() { startRoutine(AfterRobMallBagOn()); }

Routine My_Game_Manager::AfterRobMallBagOn() {
    co_await waitSeconds(kBagDelay);
    show(&My_Game_Manager::Bag, true);
}

void My_Game_Manager::ALLThingsofPunishmentOn() {
    mission::setAllActive(*this, *this, &My_Game_Manager::PushUpsPunishment, true);
}

// More than the reverse of `ALLThingsofPunishmentOn`: it also shows `GoToCell` and the fade image
// and gives the controls back.
void My_Game_Manager::ALLThingsofPunishmentOff() {
    mission::setAllActive(*this, *this, &My_Game_Manager::PushUpsPunishment, false);
    show(&My_Game_Manager::GoToCell, true);
    show(&My_Game_Manager::fadeimg, true);
    showControls(true);
}

void My_Game_Manager::AllBreakDoorThingsOn() {
    mission::setAllActive(*this, *this, &My_Game_Manager::GateBreakThings, true);
}

// Ending the door-breaking phase wins the level, so call this only when the door is done.
void My_Game_Manager::AllBreakDoorThingsOff() {
    mission::setAllActive(*this, *this, &My_Game_Manager::GateBreakThings, false);
    Success();
}

// Switches the follower off and pauses it as well; `BoatRun` undoes both, so the two should change
// together.
void My_Game_Manager::BoatStop() {
    SceneObject* boat = refTarget(*this, &My_Game_Manager::Final_Escape_Boat);
    if (!boat) return;
    SplineFollower* follower = boat->getComponent<SplineFollower>();
    if (!follower) {
        Log::warning(object().path(), ": ", className(), ".Final_Escape_Boat has no SplineFollower; step skipped");
        return;
    }
    follower->setEnabled(false);
    follower->pause(0);
}

void My_Game_Manager::BoatRun() {
    SceneObject* boat = refTarget(*this, &My_Game_Manager::Final_Escape_Boat);
    if (!boat) return;
    SplineFollower* follower = boat->getComponent<SplineFollower>();
    if (!follower) {
        Log::warning(object().path(), ": ", className(), ".Final_Escape_Boat has no SplineFollower; step skipped");
        return;
    }
    follower->setEnabled(true);
    follower->resume();
}

void My_Game_Manager::Change_Pri() {
    setBodyMaterial(&My_Game_Manager::New_Prisoner);
    // Hides the button's whole object, not just the `Button` component, so its picture goes too.
    if (Button* button = refTarget(*this, &My_Game_Manager::Change_Cloth_On)) button->object().setActive(false);
    show(&My_Game_Manager::UIObjects, true);
}

// The end of the closing cut scene: the reverse of the `ClosingCutScene` step in
// `nextbtninConversation`, with the UI shown again.
void My_Game_Manager::Level_20_Cut_scene_Fun() {
    show(&My_Game_Manager::UIObjects, true);
    showEntry(&My_Game_Manager::CutScenes, 11, false);
    show(&My_Game_Manager::All_Elements_Level_20, true);
}

// The controls are hidden before the camera is looked for, so they go even in a scene without a
// vehicle manager. The camera stays disabled when this returns; whatever ends the cut scene has to
// enable it.
void My_Game_Manager::onCutsceneEnable() {
    showControls(false);
    VehicleManager* vehicles = VehicleManager::instance();
    PlayerCamera* camera = vehicles ? vehicles->playerCamera() : nullptr;
    if (!camera) {
        Log::warning(object().path(), ": ", className(), ": no vehicle manager with a player camera; step skipped");
        return;
    }
    camera->setEnabled(false);
}

}  // namespace cb
