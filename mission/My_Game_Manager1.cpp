/*
 * Runs one level of the escape scene from its opening to its end, and registers the class with the
 * check that tells whether a scene gives these rules what they read. Creation copies the global
 * level index and decides whether a cut scene or the mission text opens the level; accepting that
 * text shows the level's objects and places the player. Both kinds of success and the failure
 * share one flag, so a single ending takes effect. A success raises the global index while
 * `currentlevel` keeps the level just played, and the next button later picks its destination from
 * the raised number.
 */
#include "mission/My_Game_Manager1.h"

#include <algorithm>

#include "mission/DirectorScreens.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/core/Engine.h"
#include "platform/core/ListEntry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneSingleton.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/render/Camera.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/ConsentGate.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr const char* kMainMenu = "MyMainMenu";
constexpr const char* kModesAndLevels = "MyModeandLevels";
constexpr double kSuccessDelay = 3.0;
// Serves both as the length required of the per-level lists and as the raised index that means the
// last level was won: winning level 9 makes the global index 10.
constexpr int kLevelCount = 10;
// After the second level the next button opens the level panel with the third level unlocked.
constexpr int kPanelBreak = 2;
constexpr int kPanelBreakUnlocked = 3;
constexpr int kCutSceneCount = 7;
constexpr int kDialogueLines = 5;

using G = My_Game_Manager1;

// Every list read by level index must reach the last level, entry by entry.
template <typename T, typename Present>
void checkLevelList(const std::vector<T>& list, const char* field, int count, CheckContext& ctx, Present present) {
    // A short list is reported once and left there, so the loop below can read up to count - 1
    // without passing the end. With 8 entries and a count of 10, the message says that levels 0 to
    // 9 need one each.
    if (static_cast<int>(list.size()) < count) {
        ctx.problem(field, "has " + std::to_string(list.size()) + " entries; levels 0 to " + std::to_string(count - 1) +
                               " need one each");
        return;
    }
    for (int i = 0; i < count; ++i)
        if (!present(list[static_cast<std::size_t>(i)]))
            ctx.problem(std::string(field) + "/" + std::to_string(i),
                        "is left empty; level " + std::to_string(i) + " reads it");
}

// Tests only that the reference is set. The template lets the same test serve objects, labels, the
// camera and the skins.
template <typename T> void checkNamed(const Ref<T>& ref, const char* field, CheckContext& ctx) {
    if (!ref) ctx.problem(field, "is left empty; the director's rules read it");
}

// An escape scene the director can play from level 0 to level 9: each index list covers every
// level, and every object the rules show, hide, move or write is there.
void checkEscapeScene(const G& g, CheckContext& ctx) {
    const auto set = [](const Ref<SceneObject>& r) { return bool(r); };
    checkLevelList(g.Levels, "Levels", kLevelCount, ctx, set);
    checkLevelList(g.PlayerPositions, "PlayerPositions", kLevelCount, ctx, set);
    checkLevelList(g.storyOfLevel, "storyOfLevel", kLevelCount, ctx, [](const std::string& t) { return !t.empty(); });
    // Any number passes, zero included, so this checks the length of the list alone.
    checkLevelList(g.EnemiesToKill, "EnemiesToKill", kLevelCount, ctx, [](int) { return true; });
    // Entry 0 plays at level 0's destination, 1 to 4 open their levels, 5 and 6 play at the
    // destinations of levels 4 and 7.
    checkLevelList(g.CutScene, "CutScene", kCutSceneCount, ctx, set);
    // The car stands on marker 0 in level 2 and marker 1 in level 3.
    checkLevelList(g.PlayerCarPosition, "PlayerCarPosition", 2, ctx, set);
    // Uses the same line count that FirstConversationbtn hands to the dialogue stepper, so the two
    // stay in step. The button lists need one entry because that handler reads entry 0 only.
    checkLevelList(g.TalkFirst, "TalkFirst", kDialogueLines, ctx, set);
    checkLevelList(g.nextbutton, "nextbutton", 1, ctx, set);
    checkLevelList(g.okbutton, "okbutton", 1, ctx, set);
    checkLevelList(g.Conversations, "Conversations", 1, ctx, set);
    if (g.BodyMaterials.empty())
        ctx.problem("BodyMaterials", "is empty; the prisoner's clothes from level 6 need them");
    if (!g.ChangeMaterialHat)
        ctx.problem("ChangeMaterialHat", "is left empty; the prisoner's cap from level 6 needs it");
    checkNamed(g.PlasticBag, "PlasticBag", ctx);
    checkNamed(g.Coins, "Coins", ctx);
    checkNamed(g.BULLETBTN, "BULLETBTN", ctx);
    checkNamed(g.ZOOMBTN, "ZOOMBTN", ctx);
    checkNamed(g.PlayerCam, "PlayerCam", ctx);
    checkNamed(g.Bodyskin, "Bodyskin", ctx);
    checkNamed(g.hatskin, "hatskin", ctx);
    checkNamed(g.MainPlayer, "MainPlayer", ctx);
    checkNamed(g.PlayerCar, "PlayerCar", ctx);
    checkNamed(g.UIObjects, "UIObjects", ctx);
    checkNamed(g.HealthCanvas, "HealthCanvas", ctx);
    checkNamed(g.SuccessPanel, "SuccessPanel", ctx);
    checkNamed(g.FailPanel, "FailPanel", ctx);
    checkNamed(g.PausePanel, "PausePanel", ctx);
    checkNamed(g.ObjectivePanel, "ObjectivePanel", ctx);
    checkNamed(g.Mission_Text, "Mission_Text", ctx);
    // The player is tested first, so an empty MainPlayer gives just the problem reported above and
    // is not dereferenced here.
    if (const SceneObject* player = g.MainPlayer.get(); player && !player->getComponent<TrafficSpawner>())
        ctx.problem("MainPlayer", player->path() + " has no TrafficSpawner; level 4 stops the traffic there");
}

// Registration happens as a side effect of initialising this constant. Each string is written
// apart from its member, so renaming a member in C++ leaves the registered name as it was.
const bool registered = registerClass<G>("My_Game_Manager1", [](auto& c) {
    c.field("PlasticBag", &G::PlasticBag)
        .field("Coins", &G::Coins)
        .field("BULLETBTN", &G::BULLETBTN)
        .field("ZOOMBTN", &G::ZOOMBTN)
        .field("Levels", &G::Levels)
        .field("PlayerCam", &G::PlayerCam)
        .field("CutScene", &G::CutScene)
        .field("Bodyskin", &G::Bodyskin)
        .field("hatskin", &G::hatskin)
        .field("ChangeMaterialHat", &G::ChangeMaterialHat)
        .field("BodyMaterials", &G::BodyMaterials)
        .field("Conversations", &G::Conversations)
        .field("TalkFirst", &G::TalkFirst)
        .field("nextbutton", &G::nextbutton)
        .field("okbutton", &G::okbutton)
        .field("PlayerPositions", &G::PlayerPositions)
        .field("PlayerCarPosition", &G::PlayerCarPosition)
        .field("currentlevel", &G::currentlevel)
        .field("MainPlayer", &G::MainPlayer)
        .field("PlayerCar", &G::PlayerCar)
        .field("UIObjects", &G::UIObjects)
        .field("HealthCanvas", &G::HealthCanvas)
        .field("SuccessPanel", &G::SuccessPanel)
        .field("FailPanel", &G::FailPanel)
        .field("PausePanel", &G::PausePanel)
        .field("ObjectivePanel", &G::ObjectivePanel)
        .field("storyOfLevel", &G::storyOfLevel)
        .field("Mission_Text", &G::Mission_Text)
        .field("story", &G::story)
        .field("EnemiesToKill", &G::EnemiesToKill)
        .field("killCounter", &G::killCounter)
        .field("startCutScene", &G::startCutScene)
        .field("Counter", &G::Counter);
    // ReportKill and WeaponPickedUp are not in this list and so have no registered name here; they
    // are for C++ callers.
    c.op("_ChangeMaterials", &G::_ChangeMaterials)
        .op("UpdateCoins", &G::UpdateCoins)
        .op("LevelsandPositions", &G::LevelsandPositions)
        .op("MissionDialougs", &G::MissionDialougs)
        .op("Clear_Text", &G::Clear_Text)
        .op("OnObjectiveOk", &G::OnObjectiveOk)
        .op("KillsCheck", &G::KillsCheck)
        .op("FirstConversationbtn", &G::FirstConversationbtn)
        .op("nextbtninConversation", &G::nextbtninConversation)
        .op("Success", &G::Success)
        .op("SuccessWithoutDelay", &G::SuccessWithoutDelay)
        .op("Failed", &G::Failed)
        .op("Dia_Paused", &G::Dia_Paused)
        .op("ResumeBtn", &G::ResumeBtn)
        .op("HomeBtn", &G::HomeBtn)
        .op("RestartBtn", &G::RestartBtn)
        .op("BtnNext", &G::BtnNext);
    c.check(checkEscapeScene);
});

}  // namespace

My_Game_Manager1* My_Game_Manager1::Instance() { return SceneSingleton<My_Game_Manager1>::get(); }

// The field name travels with the reference because a miss is logged under that name, so callers
// must pass the member's own name.
void My_Game_Manager1::show(const Ref<SceneObject>& ref, bool active, const char* field) {
    mission::setActive(*this, ref, active, field);
}

void My_Game_Manager1::showEntry(std::vector<Ref<SceneObject>>& list, int index, bool active, const char* field) {
    mission::setEntryActive(*this, list, index, active, field);
}

void My_Game_Manager1::showControls(bool active) { mission::showControls(*this, active); }

// Has to run before onStarted, which reads the flag set here. Indices 0 and 5 take neither branch,
// 1 to 4 open with a cut scene, and 6 upwards only change clothes.
void My_Game_Manager1::onCreated() {
    const int L = GlobalScripts::CurrLevelIndex;
    currentlevel = L;
    if (L >= 1 && L <= 4) {
        startCutScene = true;
        // The one entry that may be left empty: a level without its cut scene just waits.
        if (L < static_cast<int>(CutScene.size()))
            if (SceneObject* cut = CutScene[static_cast<std::size_t>(L)].get()) cut->setActive(true);
        if (L == 4) {
            show(PlasticBag, true, "PlasticBag");
            // The spawner is a component of the player object, so stopping the traffic goes
            // through MainPlayer. Only the component is disabled; the player stays active.
            if (SceneObject* player = refField(*this, MainPlayer, "MainPlayer")) {
                if (auto* traffic = player->getComponent<TrafficSpawner>()) traffic->setEnabled(false);
                else
                    Log::warning(object().path(), ": ", className(), ".MainPlayer has no TrafficSpawner; step skipped");
            }
        }
    }
    if (L >= 6) _ChangeMaterials();
}

// For indices 1 to 4 the flag is set, so the text stays closed until something else calls
// MissionDialougs; indices 0 and 5 to 9 open it here.
void My_Game_Manager1::onStarted() {
    if (!startCutScene) MissionDialougs();
}

// The body takes the whole material list and the hat a single material. Each skin is looked up
// separately, so a missing body skin does not keep the cap from changing.
void My_Game_Manager1::_ChangeMaterials() {
    if (SkinnedMeshRenderer* body = refField(*this, Bodyskin, "Bodyskin")) body->setMaterials(BodyMaterials);
    if (SkinnedMeshRenderer* hat = refField(*this, hatskin, "hatskin")) hat->setMaterial(ChangeMaterialHat);
    Log::info("prisoner textures");
}

// The label is a snapshot of the stored balance; call this again after the balance changes.
void My_Game_Manager1::UpdateCoins() {
    if (Text* coins = refField(*this, Coins, "Coins"))
        coins->setText(std::to_string(engine().prefs().getInt(progress::kCurrency)));
}

void My_Game_Manager1::LevelsandPositions() {
    showEntry(Levels, currentlevel, true, "Levels");
    mission::placeAt(*this, MainPlayer, listEntry(*this, PlayerPositions, currentlevel, "PlayerPositions"),
                     "MainPlayer");
    // Subtracting 2 maps level 2 to marker 0 and level 3 to marker 1. Without the condition, level
    // 0 would ask for entry -2.
    if (currentlevel == 2 || currentlevel == 3)
        mission::placeAt(*this, PlayerCar, listEntry(*this, PlayerCarPosition, currentlevel - 2, "PlayerCarPosition"),
                         "PlayerCar");
    // Level 4's opening scene goes off here, after the player is placed; level 2's goes off in
    // OnObjectiveOk, before the placement.
    if (currentlevel == 4) showEntry(CutScene, 4, false, "CutScene");
    Log::info("PlayerPosition Set");
}

void My_Game_Manager1::MissionDialougs() {
    Log::info("mission dialougs");
    mission::openMissionText(*this);
    // A second call while text is still being typed would leave two routines writing to the same
    // label, so the earlier one is stopped first.
    if (typing_) stopRoutine(typing_);
    typing_ = startRoutine(PlayText());
}

void My_Game_Manager1::Clear_Text() { mission::clearText(*this); }

Routine My_Game_Manager1::PlayText() { return mission::typeText(Mission_Text, story); }

void My_Game_Manager1::OnObjectiveOk() {
    if (currentlevel == 1 || currentlevel == 9) {
        // Played without the player figure and its controls.
        show(UIObjects, false, "UIObjects");
        if (Camera* camera = refField(*this, PlayerCam, "PlayerCam")) camera->setEnabled(false);
        show(HealthCanvas, false, "HealthCanvas");
        show(ObjectivePanel, false, "ObjectivePanel");
        show(MainPlayer, false, "MainPlayer");
        LevelsandPositions();
        // Leaving here keeps showControls(true) below from bringing the controls back in levels 1
        // and 9. The level's objects and the player's position have been set by this point.
        return;
    }
    if (currentlevel == 2) showEntry(CutScene, 2, false, "CutScene");
    show(ObjectivePanel, false, "ObjectivePanel");
    showControls(true);
    LevelsandPositions();
}

// The count rises before the rule is applied, so the kill that reaches the goal ends the level
// itself: with a goal of 5, the first four kills change only the counter and the fifth calls
// Success.
void My_Game_Manager1::ReportKill() {
    killCounter = mission::saturatingAdd(killCounter, 1);
    KillsCheck();
}

// Levels other than 3 only log their numbers, and a missing goal entry ends nothing. The
// comparison is "at least" because kills can go on past the goal during the success delay; the
// calls to Success they cause are turned away by its flag.
void My_Game_Manager1::KillsCheck() {
    const int* goal = valueEntry(*this, EnemiesToKill, currentlevel, "EnemiesToKill");
    Log::info("kill counter", killCounter);
    if (goal) Log::info("total kills", *goal);
    if (currentlevel == 3 && goal && killCounter >= *goal) Success();
}

void My_Game_Manager1::WeaponPickedUp() {
    show(BULLETBTN, true, "BULLETBTN");
    show(ZOOMBTN, true, "ZOOMBTN");
}

void My_Game_Manager1::FirstConversationbtn() {
    // An empty button list hands the stepper this unset reference instead of reading entry 0 of an
    // empty vector. It is static, so the references bound to it below stay valid.
    static const Ref<SceneObject> none;
    const Ref<SceneObject>& next = nextbutton.empty() ? none : nextbutton[0];
    const Ref<SceneObject>& ok = okbutton.empty() ? none : okbutton[0];
    mission::stepDialogue(*this, Counter,
                          {TalkFirst, kDialogueLines, next, ok, "TalkFirst", "nextbutton[0]", "okbutton[0]"});
}

// The controls come back in whatever level this is called; only level 5 has a conversation object
// to hide here.
void My_Game_Manager1::nextbtninConversation() {
    showControls(true);
    if (currentlevel == 5) showEntry(Conversations, 0, false, "Conversations");
}

// The flag is set before the delay starts, not when it ends, so a failure or another success
// arriving within those 3 seconds finds the level already ended.
void My_Game_Manager1::Success() {
    if (levelEnded_) return;
    levelEnded_ = true;
    startRoutine(Success_Delay());
}

// Callers must have set `levelEnded_` first, since each run raises the index and pays again.
// Winning level 3 makes the index 4: the unlock rule and the logged "Success4" use 4, while
// `currentlevel` is still 3 and hides the objects of level 3.
int My_Game_Manager1::succeed() {
    GlobalScripts::CurrLevelIndex = mission::saturatingAdd(GlobalScripts::CurrLevelIndex, 1);
    const int N = GlobalScripts::CurrLevelIndex;
    PrefStore& prefs = engine().prefs();
    mission::applyUnlockRuleAfterRaise(prefs, N);
    show(SuccessPanel, true, "SuccessPanel");
    showControls(false);
    showEntry(Levels, currentlevel, false, "Levels");
    mission::payCoins(prefs, mission::kCoinsPerSuccess);
    return N;
}

// Until the wait is over the game plays on, with index, coins and panel untouched. Time is stopped
// last, once the panel is up.
Routine My_Game_Manager1::Success_Delay() {
    co_await waitSeconds(kSuccessDelay);
    const int N = succeed();
    ConsentGate::logEvent(engine(), "Success" + std::to_string(N));
    engine().time().setTimeScale(0);
}

// Shares the flag with Success, so calling this during that delay does nothing and cannot cut it
// short.
void My_Game_Manager1::SuccessWithoutDelay() {
    if (levelEnded_) return;
    levelEnded_ = true;
    const int N = succeed();
    engine().time().setTimeScale(0);
    ConsentGate::logEvent(engine(), "Success" + std::to_string(N));
}

// The index is not raised, so failing level 3 logs "Fail3" where winning it logs "Success4", and a
// replay stays on the same level.
void My_Game_Manager1::Failed() {
    if (levelEnded_) return;
    levelEnded_ = true;
    show(FailPanel, true, "FailPanel");
    showEntry(Levels, currentlevel, false, "Levels");
    showControls(false);
    engine().time().setTimeScale(0);
    ConsentGate::logEvent(engine(), "Fail" + std::to_string(GlobalScripts::CurrLevelIndex));
}

void My_Game_Manager1::Dia_Paused() { mission::pause(*this); }

void My_Game_Manager1::ResumeBtn() { mission::resume(*this); }

void My_Game_Manager1::HomeBtn() {
    // The endings leave the engine's time scale at 0, so it goes back to 1 before the menu loads.
    engine().time().setTimeScale(1);
    engine().scenes().loadScene(kMainMenu);
    ConsentGate::requestInterstitial(engine());
}

void My_Game_Manager1::RestartBtn() { mission::replayLevel(*this); }

// After a success the choice rests on the raised index. Winning level 1 gives 2 and opens the
// level panel, winning level 4 gives 5 and reloads the scene, and winning level 9 gives 10, which
// unlocks the mode and returns to the main menu. Outside mode 1 no scene is loaded here.
void My_Game_Manager1::BtnNext() {
    engine().time().setTimeScale(1);
    PrefStore& prefs = engine().prefs();
    if (prefs.getInt(progress::kMode) == 1) {
        const int N = GlobalScripts::CurrLevelIndex;
        if (N >= kLevelCount) {
            prefs.setInt(progress::kUnlockMode, 1);
            engine().scenes().loadScene(kMainMenu);
        } else if (N == kPanelBreak) {
            // Unlocked progress is never taken back.
            prefs.setInt(progress::kMission, std::max(prefs.getInt(progress::kMission), kPanelBreakUnlocked));
            engine().scenes().loadScene(kModesAndLevels);
        } else {
            // One scene serves all ten levels, so a reload is enough: the new component copies the
            // raised index in onCreated.
            engine().scenes().reloadActiveScene();
        }
    }
    ConsentGate::requestInterstitial(engine());
}

}  // namespace cb
