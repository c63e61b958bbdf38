// The director's core: setting up the level by its row, its opening, kills and the ends of the
// level. Conversations and scripted events are in their own files.
#include "mission/My_Game_Manager.h"

#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneSingleton.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/timeline/CutScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

// Scene loaded by HomeBtn, and by BtnNext once the current mode has no further level to play.
constexpr const char* kMainMenu = "MainMenuKOVA";
// Seconds between the kill that triggers ArrestSoon and the call to Arrest.
constexpr double kArrestDelay = 3.0;
constexpr double kYardWonDelay = 2.0;

using G = My_Game_Manager;

// The registry is given the quoted names, not the C++ identifiers, so renaming a member leaves its
// registered name as it was until the string is changed too. The base class's registration is
// chained in first, which is why inherited members such as Levels are not listed.
const bool registered = registerClass<G>("My_Game_Manager", [](auto& c) {
    c.base(MissionDirector::registeredBase())
        .field("GP_Music", &G::GP_Music)
        .field("Guards_Civilian", &G::Guards_Civilian)
        .field("CutScenes", &G::CutScenes)
        .field("phonecall_CutScene", &G::phonecall_CutScene)
        .field("Party_cutScene", &G::Party_cutScene)
        .field("Arrest_Scene", &G::Arrest_Scene)
        .field("Final_Escape_Boat", &G::Final_Escape_Boat)
        .field("Level_15_Destin", &G::Level_15_Destin)
        .field("TalkWithPrisonersGang", &G::TalkWithPrisonersGang)
        .field("TalkAgainwithjailer", &G::TalkAgainwithjailer)
        .field("TalkWithfrndsinJail", &G::TalkWithfrndsinJail)
        .field("Talkwithcivilian", &G::Talkwithcivilian)
        .field("TalkwithMaleCivilian", &G::TalkwithMaleCivilian)
        .field("Conver_With_G", &G::Conver_With_G)
        .field("Conver_With_Frnd", &G::Conver_With_Frnd)
        .field("Conver_With_Boss_Friends", &G::Conver_With_Boss_Friends)
        .field("Conver_With_Boss", &G::Conver_With_Boss)
        .field("Con_W_C", &G::Con_W_C)
        .field("nextbutton", &G::nextbutton)
        .field("nextbtn2", &G::nextbtn2)
        .field("nextbtn3", &G::nextbtn3)
        .field("nextbtn4", &G::nextbtn4)
        .field("nextbtn5", &G::nextbtn5)
        .field("nextbtn6", &G::nextbtn6)
        .field("nextbtn7", &G::nextbtn7)
        .field("nextbtn8", &G::nextbtn8)
        .field("nextbtn9", &G::nextbtn9)
        .field("nextbtn10", &G::nextbtn10)
        .field("nextbtn11", &G::nextbtn11)
        .field("okbutton", &G::okbutton)
        .field("okbtn2", &G::okbtn2)
        .field("okbtn3", &G::okbtn3)
        .field("okbtn4", &G::okbtn4)
        .field("okbtn5", &G::okbtn5)
        .field("okbtn6", &G::okbtn6)
        .field("okbtn7", &G::okbtn7)
        .field("okbtn8", &G::okbtn8)
        .field("okbtn9", &G::okbtn9)
        .field("okbtn10", &G::okbtn10)
        .field("okbtn11", &G::okbtn11)
        .field("EnemyafterConversation", &G::EnemyafterConversation)
        .field("PushUpsPunishment", &G::PushUpsPunishment)
        .field("GoToCell", &G::GoToCell)
        .field("fadeimg", &G::fadeimg)
        .field("GateBreakThings", &G::GateBreakThings)
        .field("Player", &G::Player)
        .field("Player_", &G::Player_)
        .field("Original", &G::Original)
        .field("ChangeMaterial", &G::ChangeMaterial)
        .field("Date_Dress", &G::Date_Dress)
        .field("New_Prisoner", &G::New_Prisoner)
        .field("ToChange", &G::ToChange)
        .field("KillBoss", &G::KillBoss)
        .field("Boss", &G::Boss)
        .field("Civilianfighter", &G::Civilianfighter)
        .field("CounterCheckInMall", &G::CounterCheckInMall)
        .field("Bag", &G::Bag)
        .field("first", &G::first)
        .field("Second", &G::Second)
        .field("four", &G::four)
        .field("Twelveth", &G::Twelveth)
        .field("Thirteenth", &G::Thirteenth)
        .field("Fourth", &G::Fourth)
        .field("ringtone", &G::ringtone)
        .field("RingcallPanel", &G::RingcallPanel)
        .field("PoliceManFollow", &G::PoliceManFollow)
        .field("CarPosition", &G::CarPosition)
        .field("CarPositioninlevel2", &G::CarPositioninlevel2)
        .field("CarPositioninlevel3", &G::CarPositioninlevel3)
        .field("CarPosition4", &G::CarPosition4)
        .field("CarPosition5", &G::CarPosition5)
        .field("CarPosition6", &G::CarPosition6)
        .field("CarPosition7", &G::CarPosition7)
        .field("Playercar", &G::Playercar)
        .field("All_Elements_Level_20", &G::All_Elements_Level_20)
        .field("dummy", &G::dummy)
        .field("Instructions_", &G::Instructions_)
        .field("Remaing_Enemies", &G::Remaing_Enemies)
        .field("Gf", &G::Gf)
        .field("Change_Cloth_On", &G::Change_Cloth_On)
        .field("once", &G::once)
        .field("twice", &G::twice)
        .field("tenth", &G::tenth)
        .field("forth", &G::forth)
        .field("thirteenth", &G::thirteenth)
        .field("fourth", &G::fourth)
        .field("count", &G::count);
    // Operations take no arguments and return nothing. The coroutines, such as Success_Delay, are
    // left out and are started from inside the class through startRoutine.
    c.op("Dia_Success", &G::Dia_Success)
        .op("SecondConversationbtn", &G::SecondConversationbtn)
        .op("ThirdConversationbtn", &G::ThirdConversationbtn)
        .op("FourthConversationbtn", &G::FourthConversationbtn)
        .op("FifthConversationbtn", &G::FifthConversationbtn)
        .op("SixthConversationbtn", &G::SixthConversationbtn)
        .op("SeventhConversationbtn", &G::SeventhConversationbtn)
        .op("EighthConversationbtn", &G::EighthConversationbtn)
        .op("NinthConversationbtn", &G::NinthConversationbtn)
        .op("TenthConversationbtn", &G::TenthConversationbtn)
        .op("EleventhConversationbtn", &G::EleventhConversationbtn)
        .op("NextBtn_In_Level_Twenty", &G::NextBtn_In_Level_Twenty)
        .op("ConversationfinishWithprisonerGangters", &G::ConversationfinishWithprisonerGangters)
        .op("CivilianOn", &G::CivilianOn)
        .op("CIviLLian", &G::CIviLLian)
        .op("Next_Instruction_Btn", &G::Next_Instruction_Btn)
        .op("AttendCall", &G::AttendCall)
        .op("falsefirst", &G::falsefirst)
        .op("falssecond", &G::falssecond)
        .op("falsefourth", &G::falsefourth)
        .op("falseTenth", &G::falseTenth)
        .op("falseThirteenth", &G::falseThirteenth)
        .op("falseFourth", &G::falseFourth)
        .op("C_Off", &G::C_Off)
        .op("Arrest", &G::Arrest)
        .op("ArrestSuccess", &G::ArrestSuccess)
        .op("CutSceneDelay", &G::CutSceneDelay)
        .op("Bossenemyon", &G::Bossenemyon)
        .op("BagOn", &G::BagOn)
        .op("ALLThingsofPunishmentOn", &G::ALLThingsofPunishmentOn)
        .op("ALLThingsofPunishmentOff", &G::ALLThingsofPunishmentOff)
        .op("AllBreakDoorThingsOn", &G::AllBreakDoorThingsOn)
        .op("AllBreakDoorThingsOff", &G::AllBreakDoorThingsOff)
        .op("BoatStop", &G::BoatStop)
        .op("BoatRun", &G::BoatRun)
        .op("Change_Pri", &G::Change_Pri)
        .op("Level_20_Cut_scene_Fun", &G::Level_20_Cut_scene_Fun)
        .op("onCutsceneEnable", &G::onCutsceneEnable);
    // The cast is unchecked: it relies on the registry calling this check only with components
    // registered under this class.
    c.check([](const Component& director, CheckContext& ctx) { static_cast<const G&>(director).checkContent(ctx); });
});

}  // namespace

My_Game_Manager* My_Game_Manager::Instance() { return SceneSingleton<My_Game_Manager>::get(); }

// Looks up the row by currentlevel, so it describes the level being played even after BtnNext has
// raised the global index. Before onCreated has copied that index the result has no meaning.
const StoryLevel& My_Game_Manager::level() const { return StoryLevels::at(currentlevel); }

// A row names its object either as a single field or as one entry of a list. The field wins if
// both are set, and an object with neither is ignored.
void My_Game_Manager::show(const DirectorObject& what, bool active) {
    if (what.field) show(what.field, active);
    else if (what.list) showEntry(what.list, what.entry, active);
}

// Takes a pointer to the member rather than the material itself, so that the warning can name the
// field whose material could not be applied.
void My_Game_Manager::setBodyMaterial(ResourceRef My_Game_Manager::*material) {
    SceneObject* model = refTarget(*this, &G::ToChange);
    if (!model) return;
    SkinnedMeshRenderer* skin = model->getComponent<SkinnedMeshRenderer>();
    // Without a renderer the model keeps the material it has, and the level goes on.
    if (!skin) {
        Log::warning(object().path(), ": ", className(), ".ToChange has no SkinnedMeshRenderer for ",
                     fieldNameOf(*this, material), "; step skipped");
        return;
    }
    skin->setMaterial(this->*material);
}

// --- Setting up -------------------------------------------------------------------------------

void My_Game_Manager::onCreated() {
    // This copy has to come before the first call of level(). Everything in the scene then works
    // from currentlevel, while the global index may already point to the next level.
    currentlevel = GlobalScripts::CurrLevelIndex;
    const StoryLevel& row = level();
    // The policeman and the traffic are set both ways, on or off, so the row decides whatever
    // state the scene was saved in.
    show(&G::PoliceManFollow, row.policeman);
    if (SceneObject* player = refTarget(*this, &G::Player)) {
        if (auto* traffic = player->getComponent<TrafficSpawner>()) traffic->setEnabled(row.traffic);
        else Log::warning(object().path(), ": ", className(), ".Player has no TrafficSpawner; step skipped");
    }
    // Only hiding is done here: a row that does not ask for it leaves the controls as the scene
    // has them.
    if (row.controlsHidden) showControls(false);
    // A row may fill only some of its extra slots; the empty ones are passed over.
    for (const DirectorObject& extra : row.shownOnCreation)
        if (extra) show(extra, true);
    if (row.boatStopped) BoatStop();
}

void My_Game_Manager::onStarted() {
    PrefStore& prefs = engine().prefs();
    UpdateCoins();
    if (AudioSource* music = refTarget(*this, &G::GP_Music)) music->setVolume(prefs.getFloat(progress::kSound));
    const StoryLevel& row = level();
    // This is the second call for the same row, after the one in onCreated, so BoatStop must bear
    // being run twice.
    if (row.boatStopped) BoatStop();
    // A row without a material of its own falls back to Original, so the body is given a defined
    // material on every level.
    setBodyMaterial(row.material ? row.material : &G::Original);

    const StoryOpeningRule& opening = row.opening;
    // CutSceneThenText plays its scene regardless of flags, while CutSceneWhileFlag plays it only
    // if its flag is still set. The kind is tested before the flag is dereferenced, so only
    // CutSceneWhileFlag rows must name a flag for this line.
    const bool cutScene = opening.kind == StoryOpening::CutSceneThenText ||
                          (opening.kind == StoryOpening::CutSceneWhileFlag && this->*opening.flag);
    if (opening.kind == StoryOpening::Phone) {
        // Only the flag is raised here; onTick reads it and puts up the ringing panel.
        ringtone = true;
    } else if (cutScene) {
        show(opening.cutScene, true);
        if (opening.musicOff)
            if (AudioSource* music = refTarget(*this, &G::GP_Music)) music->setEnabled(false);
        // The mission text of this kind hangs on C_Off, which is called textAfter seconds from now
        // or earlier from onTick if the player skips the scene. For CutSceneWhileFlag no timer is
        // set: onTick waits for the flag to clear.
        if (opening.kind == StoryOpening::CutSceneThenText) invoke(opening.textAfter, [this] { C_Off(); });
    } else {
        // ringtone is a registered field and can already be true here; then the text is held back,
        // and onTick shows the ringing panel instead.
        if (!ringtone) MissionDialougs();
        Log::info("else condition call missiondialouge");
    }
}

void My_Game_Manager::onTick() {
    // This is applied again on every frame, so hiding RingcallPanel alone does not last: whoever
    // ends the call has to clear ringtone as well.
    if (ringtone) {
        show(&G::RingcallPanel, true);
        show(&G::phonecall_CutScene, false);
    }
    // openingTextShown_ keeps this block from running again once C_Off has closed the opening.
    const StoryOpeningRule& opening = level().opening;
    if (opening.kind == StoryOpening::CutSceneThenText && !openingTextShown_) {
        // A skipped cut scene goes with its skip, bars and caption too, instead of standing over
        // the player until the timer; the timer then finds it closed.
        SceneObject* shown = opening.cutScene.field
                                 ? (this->*opening.cutScene.field).get()
                                 : listEntry(*this, *this, opening.cutScene.list, opening.cutScene.entry, true);
        const CutScene* shots = shown ? shown->getComponent<CutScene>() : nullptr;
        // A scene that is finished before its full length was skipped. With a length of 8 seconds,
        // finished at 3 closes the opening now, while finished at 8 fails the last test and is
        // left to the timer. A scene that is not active in the hierarchy is ignored.
        if (shots && shown->activeInHierarchy() && shots->finished() && shots->elapsed() < shots->length) C_Off();
    }
    // The opening's follow-up runs once, on the first frame its flag reads false.
    if (!opening.flag || this->*opening.flag || this->*opening.done) return;
    // The flag is marked done before the follow-up runs, so the next frame returns above. A row
    // that names a flag must name a done flag too, since both are dereferenced. That early return
    // is taken on nearly all frames, so per-frame work added to onTick belongs above it.
    this->*opening.done = true;
    if (opening.hiddenAfter) show(opening.hiddenAfter, false);
    MissionDialougs();
    // OnObjectiveOk places everything again when the text is confirmed, so the placing must give
    // the same result when repeated.
    LevelsandPositions();
}

void My_Game_Manager::LevelsandPositions() {
    // The level's object is shown before the player is moved to its start. Both lists are indexed
    // by level number, so their entries must stay in step with the rows of StoryLevels.
    showEntry(&G::Levels, currentlevel, true);
    mission::placeAt(*this, &G::Player, listEntry(*this, &G::PlayerPositions, currentlevel));
    // The car is moved only on levels whose row names a marker; elsewhere it stays where the scene
    // put it.
    if (Ref<SceneObject> G::*car = level().car) mission::placeAt(*this, &G::Playercar, refTarget(*this, car));
}

SceneObject* My_Game_Manager::carMarker() const {
    // The result is null both for a level without a car and for a marker field left empty, so
    // callers must handle null.
    Ref<SceneObject> G::*car = level().car;
    return car ? (this->*car).get() : nullptr;
}

// --- The mission text --------------------------------------------------------------------------

void My_Game_Manager::OnObjectiveOk() {
    // Confirming the text is what places the player on levels without an opening flag; onTick does
    // it earlier for the others.
    show(&G::ObjectivePanel, false);
    LevelsandPositions();
    // Some levels are played without the controls and the health display.
    if (level().controlsAfterText) showControls(true);
}

// --- Kills -------------------------------------------------------------------------------------

void My_Game_Manager::KillsCheck() {
    // Without an entry in EnemiesToKill no rule of the level runs, not even one with a fixed kill
    // number.
    const int* goal = listValue(*this, &G::EnemiesToKill, currentlevel);
    if (!goal) return;
    const StoryLevel& row = level();
    for (int i = 0; i < row.killRules; ++i) {
        const KillRule& rule = row.kills[static_cast<std::size_t>(i)];
        // A negative number stands for the level's goal and matches from there on; any other
        // number must be hit exactly. With a goal of 5, a rule of -1 applies at 5, 6 and 7 kills,
        // while a rule of 3 applies only when the counter reads 3. Goal steps must therefore bear
        // repeating, and killCounter should be checked after each single kill.
        if (rule.kills < 0 ? killCounter >= *goal : killCounter == rule.kills) applyKillStep(rule.step);
    }
}

void My_Game_Manager::applyKillStep(KillStep step) {
    switch (step) {
        case KillStep::MallCounter:
            show(&G::CounterCheckInMall, true);
            // Indices count from 0, so this shows the second entry of CutScenes.
            showEntry(&G::CutScenes, 1, true);
            break;
        case KillStep::ArrestSoon: invoke(kArrestDelay, [this] { Arrest(); }); break;
        case KillStep::KillBossHint: show(&G::KillBoss, true); break;
        case KillStep::YardWon: invoke(kYardWonDelay, [this] { CutSceneDelay(); }); break;
        case KillStep::Succeed:
            // This goes straight to Success_Delay instead of through Success, so the row's
            // endsWithoutCoins is not consulted and coins are paid. beginEnd lets only the first
            // end through, which matters because a goal rule can match on several kills.
            if (beginEnd()) startRoutine(Success_Delay());
            break;
        case KillStep::SecondInstruction:
            // The second instruction replaces Gf with the remaining enemies, so the three calls
            // belong together.
            showEntry(&G::Instructions_, 1, true);
            show(&G::Gf, false);
            show(&G::Remaing_Enemies, true);
            break;
        case KillStep::ThirdInstruction: showEntry(&G::Instructions_, 2, true); break;
    }
}

// --- The ends of a level -----------------------------------------------------------------------

void My_Game_Manager::Success() {
    // This branch must come before beginEnd: Dia_Success claims the end itself and would return
    // without doing anything if it had already been claimed here.
    if (level().endsWithoutCoins) {
        Dia_Success();
        return;
    }
    if (beginEnd()) startRoutine(Success_Delay());
}

Routine My_Game_Manager::Success_Delay() {
    // The routine has no guard of its own. Callers must have won beginEnd first, because a second
    // run would pay the coins again.
    co_await waitSeconds(0);
    PrefStore& prefs = engine().prefs();
    // The unlock rule gets the level just finished, since in this scene the global index is raised
    // only later, in BtnNext.
    mission::applyUnlockRule(prefs, currentlevel);
    show(&G::SuccessPanel, true);
    showControls(false);
    showEntry(&G::Levels, currentlevel, false);
    mission::payCoins(prefs, mission::kCoinsPerSuccess);
    // Time stays stopped behind the panel until HomeBtn or BtnNext sets the scale back to 1.
    engine().time().setTimeScale(0);
}

void My_Game_Manager::Dia_Success() {
    // Claims the end here because this method is also a registered operation and can be called
    // without going through Success. Unlike Success_Delay it pays no coins and leaves the level's
    // object shown.
    if (!beginEnd()) return;
    mission::applyUnlockRule(engine().prefs(), currentlevel);
    show(&G::SuccessPanel, true);
    showControls(false);
    engine().time().setTimeScale(0);
}

void My_Game_Manager::Failed() {
    // A failure that comes after a success has begun is dropped here, so the two panels do not
    // both open. Nothing is unlocked or paid on this path.
    if (!beginEnd()) return;
    show(&G::FailPanel, true);
    showEntry(&G::Levels, currentlevel, false);
    showControls(false);
    engine().time().setTimeScale(0);
}

void My_Game_Manager::HomeBtn() {
    // The ends of a level leave the time scale at 0, so it is restored before the next scene is
    // loaded.
    engine().time().setTimeScale(1);
    engine().scenes().loadScene(kMainMenu);
}

void My_Game_Manager::BtnNext() {
    engine().time().setTimeScale(1);
    // Only the global index moves on; the reloaded scene's director copies it in onCreated.
    // currentlevel keeps the finished level until then.
    GlobalScripts::CurrLevelIndex = mission::saturatingAdd(GlobalScripts::CurrLevelIndex, 1);
    const int N = GlobalScripts::CurrLevelIndex;
    PrefStore& prefs = engine().prefs();
    // Each mode plays its own run of the table's levels in this scene.
    if (prefs.getInt(progress::kMode) == 1) {
        // The last level of the mode is still played. If that is index 9, finishing 8 gives N = 9
        // and a reload, while finishing 9 gives N = 10, which records the unlock and returns to
        // the menu.
        if (N <= StoryLevels::lastOfMode(1)) {
            engine().scenes().reloadActiveScene();
        } else {
            prefs.setInt(progress::kUnlockMode, 1);
            engine().scenes().loadScene(kMainMenu);
        }
    }
    // The branch above does not change the mode, so only one of the two applies. A mode other than
    // 1 or 2 loads no scene here.
    if (prefs.getInt(progress::kMode) == 2) {
        // The range is tested at both ends, so an index that belongs to the first mode's levels
        // also leads to the menu.
        if (N >= StoryLevels::firstOfMode(2) && N <= StoryLevels::lastOfMode(2)) engine().scenes().reloadActiveScene();
        else engine().scenes().loadScene(kMainMenu);
    }
}

}  // namespace cb
