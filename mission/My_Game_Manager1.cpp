/*
 * Runs one level of the escape scene from its row in EscapeLevels, and checks that a scene holds
 * what those rows refer to. On creation the global level index is copied and any opening cut scene
 * is started; on start the mission text opens, unless such an opening holds it back. Confirming
 * the text places the player and the car and gives the controls back, or hides the player figure
 * on levels played without it. Kills or a direct call then lead to one end, guarded by beginEnd,
 * which stops time until a button loads a scene. Success raises the global index at once, so
 * BtnNext only reads it.
 */
#include "mission/My_Game_Manager1.h"

#include <algorithm>

#include "mission/EscapeLevels.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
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
// Seconds between winning and the success panel; SuccessWithoutDelay skips them.
constexpr double kSuccessDelay = 3.0;
// Shared by the scene check and FirstConversationbtn, so the check asks for as many lines as the
// dialogue is given.
constexpr int kDialogueLines = 5;

using G = My_Game_Manager1;

// Every list read by level index must reach the last level, entry by entry.
template <typename T, typename Owner, typename Present>
void checkLevelList(const G& g, std::vector<T> Owner::*member, int count, CheckContext& ctx, Present present) {
    // Owner is deduced separately from G because a pointer to an inherited member has the base
    // class's type, not this one's.
    const std::vector<T>& list = g.*member;
    // A short list is reported once and its entries are not looked at. With a count of 8 and 5
    // entries the message says that levels 0 to 7 need one each. A count of 0 passes any list.
    if (static_cast<int>(list.size()) < count) {
        ctx.problem(fieldNameOf(g, member), "has " + std::to_string(list.size()) + " entries; levels 0 to " +
                                                std::to_string(count - 1) + " need one each");
        return;
    }
    // Only the first count entries are examined; extra ones at the end are allowed.
    for (int i = 0; i < count; ++i)
        if (!present(list[static_cast<std::size_t>(i)]))
            ctx.problem(fieldNameOf(g, member) + "/" + std::to_string(i),
                        "is left empty; level " + std::to_string(i) + " reads it");
}

template <typename T, typename Owner> void checkNamed(const G& g, Ref<T> Owner::*member, CheckContext& ctx) {
    if (!(g.*member)) ctx.problem(fieldNameOf(g, member), "is left empty; the director's rules read it");
}

// An escape scene the director can play from its first level to its last: each index list covers
// every level, and every object the rules show, hide, move or write is there.
void checkEscapeScene(const G& g, CheckContext& ctx) {
    const auto set = [](const Ref<SceneObject>& r) { return bool(r); };
    const int levelCount = EscapeLevels::count();
    checkLevelList(g, &G::Levels, levelCount, ctx, set);
    checkLevelList(g, &G::PlayerPositions, levelCount, ctx, set);
    checkLevelList(g, &G::storyOfLevel, levelCount, ctx, [](const std::string& t) { return !t.empty(); });
    // Any number is accepted as a kill goal, so here only the length of the list is checked.
    checkLevelList(g, &G::EnemiesToKill, levelCount, ctx, [](int) { return true; });
    // The cut scenes, car markers and dialogues the levels' rows name, entry by entry.
    int cutScenes = 0, carMarkers = 0, conversations = 0;
    // Each requirement is the highest index in the rows plus one. Markers of 2, -1 and 4 ask for 5
    // entries, and if all rows hold -1 the requirement stays 0.
    for (const EscapeLevel& row : EscapeLevels::rows()) {
        cutScenes = std::max({cutScenes, row.openingCutScene + 1, row.destinationCutScene + 1});
        carMarkers = std::max(carMarkers, row.carMarker + 1);
        conversations = std::max(conversations, row.conversation + 1);
    }
    checkLevelList(g, &G::CutScene, cutScenes, ctx, set);
    checkLevelList(g, &G::PlayerCarPosition, carMarkers, ctx, set);
    checkLevelList(g, &G::TalkFirst, kDialogueLines, ctx, set);
    // FirstConversationbtn reads only entry 0 of the two button lists.
    checkLevelList(g, &G::nextbutton, 1, ctx, set);
    checkLevelList(g, &G::okbutton, 1, ctx, set);
    checkLevelList(g, &G::Conversations, conversations, ctx, set);
    if (g.BodyMaterials.empty())
        ctx.problem("BodyMaterials", "is empty; the prisoner's clothes from level 6 need them");
    if (!g.ChangeMaterialHat)
        ctx.problem("ChangeMaterialHat", "is left empty; the prisoner's cap from level 6 needs it");
    checkNamed(g, &G::PlasticBag, ctx);
    checkNamed(g, &G::Coins, ctx);
    checkNamed(g, &G::BULLETBTN, ctx);
    checkNamed(g, &G::ZOOMBTN, ctx);
    checkNamed(g, &G::PlayerCam, ctx);
    checkNamed(g, &G::Bodyskin, ctx);
    checkNamed(g, &G::hatskin, ctx);
    checkNamed(g, &G::MainPlayer, ctx);
    checkNamed(g, &G::PlayerCar, ctx);
    checkNamed(g, &G::UIObjects, ctx);
    checkNamed(g, &G::HealthCanvas, ctx);
    checkNamed(g, &G::SuccessPanel, ctx);
    checkNamed(g, &G::FailPanel, ctx);
    checkNamed(g, &G::PausePanel, ctx);
    checkNamed(g, &G::ObjectivePanel, ctx);
    checkNamed(g, &G::Mission_Text, ctx);
    // A missing MainPlayer has been reported just above, so the null test only avoids looking for
    // a component on nothing.
    if (const SceneObject* player = g.MainPlayer.get(); player && !player->getComponent<TrafficSpawner>())
        ctx.problem("MainPlayer", player->path() + " has no TrafficSpawner; level 4 stops the traffic there");
}

const bool registered = registerClass<G>("My_Game_Manager1", [](auto& c) {
    c.base(MissionDirector::registeredBase())
        .field("PlasticBag", &G::PlasticBag)
        .field("BULLETBTN", &G::BULLETBTN)
        .field("ZOOMBTN", &G::ZOOMBTN)
        .field("PlayerCam", &G::PlayerCam)
        .field("CutScene", &G::CutScene)
        .field("Bodyskin", &G::Bodyskin)
        .field("hatskin", &G::hatskin)
        .field("ChangeMaterialHat", &G::ChangeMaterialHat)
        .field("BodyMaterials", &G::BodyMaterials)
        .field("nextbutton", &G::nextbutton)
        .field("okbutton", &G::okbutton)
        .field("PlayerCarPosition", &G::PlayerCarPosition)
        .field("MainPlayer", &G::MainPlayer)
        .field("PlayerCar", &G::PlayerCar)
        .field("startCutScene", &G::startCutScene);
    c.op("_ChangeMaterials", &G::_ChangeMaterials).op("SuccessWithoutDelay", &G::SuccessWithoutDelay);
    c.check(checkEscapeScene);
});

}  // namespace

My_Game_Manager1* My_Game_Manager1::Instance() { return SceneSingleton<My_Game_Manager1>::get(); }

// The row follows currentlevel, which stays on the level being played even after succeed has
// raised the global index.
const EscapeLevel& My_Game_Manager1::level() const { return EscapeLevels::at(currentlevel); }

void My_Game_Manager1::onCreated() {
    currentlevel = GlobalScripts::CurrLevelIndex;
    const EscapeLevel& row = level();
    if (row.openingCutScene >= 0) {
        // Set even if the list has no such entry, so onStarted holds the mission text back either
        // way.
        startCutScene = true;
        // The one entry that may be left empty: a level without its cut scene just waits.
        if (row.openingCutScene < static_cast<int>(CutScene.size()))
            if (SceneObject* cut = CutScene[static_cast<std::size_t>(row.openingCutScene)].get()) cut->setActive(true);
        // This is read only inside the opening branch, so the flag has no effect on a row without
        // an opening cut scene.
        if (row.bagWithoutTraffic) {
            show(&G::PlasticBag, true);
            if (SceneObject* player = refTarget(*this, &G::MainPlayer)) {
                if (auto* traffic = player->getComponent<TrafficSpawner>()) traffic->setEnabled(false);
                else
                    Log::warning(object().path(), ": ", className(), ".MainPlayer has no TrafficSpawner; step skipped");
            }
        }
    }
    if (row.prisonerClothes) _ChangeMaterials();
}

void My_Game_Manager1::onStarted() {
    // Relies on onCreated having run first. With an opening cut scene, the text has to be opened
    // by a later call to MissionDialougs.
    if (!startCutScene) MissionDialougs();
}

void My_Game_Manager1::_ChangeMaterials() {
    // The body takes the whole list of materials, the hat a single one. The two steps are
    // independent: a missing renderer on one does not stop the other.
    if (SkinnedMeshRenderer* body = refTarget(*this, &G::Bodyskin)) body->setMaterials(BodyMaterials);
    if (SkinnedMeshRenderer* hat = refTarget(*this, &G::hatskin)) hat->setMaterial(ChangeMaterialHat);
    Log::info("prisoner textures");
}

SceneObject* My_Game_Manager1::carMarker() const {
    // Returns null for a negative marker, an index past the list or an empty entry. With two
    // entries, marker 1 is found and marker 2 gives null.
    const int marker = level().carMarker;
    return marker >= 0 && static_cast<std::size_t>(marker) < PlayerCarPosition.size()
               ? PlayerCarPosition[static_cast<std::size_t>(marker)].get()
               : nullptr;
}

void My_Game_Manager1::LevelsandPositions() {
    const EscapeLevel& row = level();
    showEntry(&G::Levels, currentlevel, true);
    mission::placeAt(*this, &G::MainPlayer, listEntry(*this, &G::PlayerPositions, currentlevel));
    // Zero is a valid marker; only a negative one means that the level has no car to place.
    if (row.carMarker >= 0)
        mission::placeAt(*this, &G::PlayerCar, listEntry(*this, &G::PlayerCarPosition, row.carMarker));
    // The row's openingEnd decides where the opening cut scene is hidden: here, or in
    // OnObjectiveOk before the controls return.
    if (row.openingEnd == EscapeLevel::OpeningEnd::OnPlacing) showEntry(&G::CutScene, row.openingCutScene, false);
    Log::info("PlayerPosition Set");
}

void My_Game_Manager1::MissionDialougs() {
    Log::info("mission dialougs");
    MissionDirector::MissionDialougs();
}

void My_Game_Manager1::OnObjectiveOk() {
    const EscapeLevel& row = level();
    // This branch returns early, so the controls are not shown and an openingEnd of OnObjectiveOk
    // is not acted on. A row that needs its cut scene closed here has to use OnPlacing.
    if (row.withoutFigure) {
        // Played without the player figure and its controls.
        show(&G::UIObjects, false);
        if (Camera* camera = refTarget(*this, &G::PlayerCam)) camera->setEnabled(false);
        show(&G::HealthCanvas, false);
        show(&G::ObjectivePanel, false);
        show(&G::MainPlayer, false);
        // The figure is still moved to its start position although it has just been hidden.
        LevelsandPositions();
        return;
    }
    if (row.openingEnd == EscapeLevel::OpeningEnd::OnObjectiveOk) showEntry(&G::CutScene, row.openingCutScene, false);
    show(&G::ObjectivePanel, false);
    showControls(true);
    LevelsandPositions();
}

void My_Game_Manager1::KillsCheck() {
    const int* goal = listValue(*this, &G::EnemiesToKill, currentlevel);
    Log::info("kill counter", killCounter);
    if (goal) Log::info("total kills", *goal);
    // On levels where killGoalWins is false, kills are only counted and logged. Kills past the
    // goal call Success again, and beginEnd turns them away.
    if (level().killGoalWins && goal && killCounter >= *goal) Success();
}

void My_Game_Manager1::WeaponPickedUp() {
    show(&G::BULLETBTN, true);
    show(&G::ZOOMBTN, true);
}

void My_Game_Manager1::FirstConversationbtn() {
    // Stands in for a button when its list is empty, so entry 0 of an empty vector is not read. It
    // is static so that the references bound to it stay valid.
    static const Ref<SceneObject> none;
    const Ref<SceneObject>& next = nextbutton.empty() ? none : nextbutton[0];
    const Ref<SceneObject>& ok = okbutton.empty() ? none : okbutton[0];
    mission::stepDialogue(*this, Counter,
                          {TalkFirst, kDialogueLines, next, ok, "TalkFirst", "nextbutton[0]", "okbutton[0]"});
}

void My_Game_Manager1::nextbtninConversation() {
    showControls(true);
    // A row without a conversation holds a negative entry; then only the controls come back.
    if (const int entry = level().conversation; entry >= 0) showEntry(&G::Conversations, entry, false);
}

void My_Game_Manager1::Success() {
    // The end is claimed before the wait, so a failure or another kill during those three seconds
    // cannot start a second end.
    if (beginEnd()) startRoutine(Success_Delay());
}

int My_Game_Manager1::succeed() {
    // The index is raised first, so N is the next level while currentlevel is still the finished
    // one. After level 4, N is 5 and entry 4 of Levels is hidden. Callers must have won beginEnd,
    // since a second run would skip a level and pay twice.
    GlobalScripts::CurrLevelIndex = mission::saturatingAdd(GlobalScripts::CurrLevelIndex, 1);
    const int N = GlobalScripts::CurrLevelIndex;
    PrefStore& prefs = engine().prefs();
    // This variant of the unlock rule is used because N has already been raised.
    mission::applyUnlockRuleAfterRaise(prefs, N);
    show(&G::SuccessPanel, true);
    showControls(false);
    showEntry(&G::Levels, currentlevel, false);
    mission::payCoins(prefs, mission::kCoinsPerSuccess);
    return N;
}

Routine My_Game_Manager1::Success_Delay() {
    co_await waitSeconds(kSuccessDelay);
    const int N = succeed();
    ConsentGate::logEvent(engine(), "Success" + std::to_string(N));
    engine().time().setTimeScale(0);
}

void My_Game_Manager1::SuccessWithoutDelay() {
    // Registered as an operation, so it claims the end itself instead of relying on Success.
    if (!beginEnd()) return;
    const int N = succeed();
    engine().time().setTimeScale(0);
    ConsentGate::logEvent(engine(), "Success" + std::to_string(N));
}

void My_Game_Manager1::Failed() {
    if (!beginEnd()) return;
    show(&G::FailPanel, true);
    showEntry(&G::Levels, currentlevel, false);
    showControls(false);
    engine().time().setTimeScale(0);
    // The index has not been raised on this path: failing level 4 logs Fail4, while winning it
    // logs Success5.
    ConsentGate::logEvent(engine(), "Fail" + std::to_string(GlobalScripts::CurrLevelIndex));
}

void My_Game_Manager1::HomeBtn() {
    // Every end of a level leaves time stopped, so it is started again before the menu loads.
    engine().time().setTimeScale(1);
    engine().scenes().loadScene(kMainMenu);
    ConsentGate::requestInterstitial(engine());
}

void My_Game_Manager1::BtnNext() {
    engine().time().setTimeScale(1);
    PrefStore& prefs = engine().prefs();
    if (prefs.getInt(progress::kMode) == 1) {
        // succeed has already moved the index on, so it must not be raised again here.
        const int N = GlobalScripts::CurrLevelIndex;
        // N equals the count after the last level: with 10 levels, winning index 9 gives 10. This
        // test comes first so that the row lookup below is not made past the end of the table.
        if (N >= EscapeLevels::count()) {
            prefs.setInt(progress::kUnlockMode, 1);
            engine().scenes().loadScene(kMainMenu);
        } else if (EscapeLevels::at(N).nextOpensPanel) {
            // The level panel, with that level open; unlocked progress is never taken back.
            prefs.setInt(progress::kMission, std::max(prefs.getInt(progress::kMission), N + 1));
            engine().scenes().loadScene(kModesAndLevels);
        } else {
            // The reloaded scene's director picks up the raised index in onCreated.
            engine().scenes().reloadActiveScene();
        }
    }
    // Requested whichever branch ran, and also in other modes, where no scene is loaded here.
    ConsentGate::requestInterstitial(engine());
}

}  // namespace cb
