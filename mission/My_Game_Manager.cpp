// The director's core: setting up the level, its opening, the mission text, kills and the ends
// of the level. Conversations and scripted events are in their own files.
#include "mission/My_Game_Manager.h"

#include "mission/DirectorScreens.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/ListEntry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneSingleton.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

// The scene that HomeBtn loads, and BtnNext too once the current mode has no further level.
constexpr const char* kMainMenu = "MainMenuKOVA";
// Level 17 opens with a cut scene; its mission text follows this many game seconds later.
constexpr double kLevel17TextDelay = 8.5;
// Mode 1 plays indices 0 to 11 in this scene, mode 2 indices 12 to 20.
constexpr int kLastOfModeOne = 11;
constexpr int kFirstOfModeTwo = 12;
// Both bounds are inclusive and are compared with the index after BtnNext has raised it.
constexpr int kLastOfModeTwo = 20;

using G = My_Game_Manager;

// Binds each field and method to its name as text. The strings must stay as they are when a member
// is renamed, since data that refers to a member by name would no longer find it. Several names
// differ only in case or by a letter, such as Fourth, fourth, forth and four, and each is a
// separate field.
const bool registered = registerClass<G>("My_Game_Manager", [](auto& c) {
    c.field("Coins", &G::Coins)
        .field("GP_Music", &G::GP_Music)
        .field("Levels", &G::Levels)
        .field("Guards_Civilian", &G::Guards_Civilian)
        .field("CutScenes", &G::CutScenes)
        .field("phonecall_CutScene", &G::phonecall_CutScene)
        .field("Party_cutScene", &G::Party_cutScene)
        .field("Arrest_Scene", &G::Arrest_Scene)
        .field("Final_Escape_Boat", &G::Final_Escape_Boat)
        .field("Level_15_Destin", &G::Level_15_Destin)
        .field("Conversations", &G::Conversations)
        .field("TalkFirst", &G::TalkFirst)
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
        .field("PlayerPositions", &G::PlayerPositions)
        .field("currentlevel", &G::currentlevel)
        .field("Player", &G::Player)
        .field("Player_", &G::Player_)
        .field("Original", &G::Original)
        .field("ChangeMaterial", &G::ChangeMaterial)
        .field("Date_Dress", &G::Date_Dress)
        .field("New_Prisoner", &G::New_Prisoner)
        .field("ToChange", &G::ToChange)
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
        .field("Counter", &G::Counter)
        .field("count", &G::count);
    // These methods take no arguments and are reached by name, so a method without a caller in the
    // C++ code can still be in use.
    c.op("LevelsandPositions", &G::LevelsandPositions)
        .op("MissionDialougs", &G::MissionDialougs)
        .op("Clear_Text", &G::Clear_Text)
        .op("OnObjectiveOk", &G::OnObjectiveOk)
        .op("KillsCheck", &G::KillsCheck)
        .op("UpdateCoins", &G::UpdateCoins)
        .op("Success", &G::Success)
        .op("Dia_Success", &G::Dia_Success)
        .op("Failed", &G::Failed)
        .op("Dia_Paused", &G::Dia_Paused)
        .op("ResumeBtn", &G::ResumeBtn)
        .op("HomeBtn", &G::HomeBtn)
        .op("RestartBtn", &G::RestartBtn)
        .op("BtnNext", &G::BtnNext)
        .op("FirstConversationbtn", &G::FirstConversationbtn)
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
        .op("nextbtninConversation", &G::nextbtninConversation)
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
    // The cast holds because this check is registered for G itself, so the component passed in is
    // a G.
    c.check([](const Component& director, CheckContext& ctx) { static_cast<const G&>(director).checkContent(ctx); });
});

}  // namespace

My_Game_Manager* My_Game_Manager::Instance() { return SceneSingleton<My_Game_Manager>::get(); }

void My_Game_Manager::show(const Ref<SceneObject>& ref, bool active, const char* field) {
    // Passes this director along so that a log line about an empty reference can name it together
    // with the field.
    mission::setActive(*this, ref, active, field);
}

void My_Game_Manager::showEntry(std::vector<Ref<SceneObject>>& list, int index, bool active, const char* field) {
    mission::setEntryActive(*this, list, index, active, field);
}

void My_Game_Manager::showControls(bool active) { mission::showControls(*this, active); }

// Puts one material on the model that ToChange refers to. The field argument only names the
// material's source in the log line; a missing model or renderer leaves the body as it was.
void My_Game_Manager::setBodyMaterial(const ResourceRef& material, const char* field) {
    SceneObject* model = refField(*this, ToChange, "ToChange");
    if (!model) return;
    SkinnedMeshRenderer* skin = model->getComponent<SkinnedMeshRenderer>();
    if (!skin) {
        Log::warning(object().path(), ": ", className(), ".ToChange has no SkinnedMeshRenderer for ", field,
                     "; step skipped");
        return;
    }
    skin->setMaterial(material);
}

// --- Setting up -------------------------------------------------------------------------------

void My_Game_Manager::onCreated() {
    const int L = GlobalScripts::CurrLevelIndex;
    // The level index is copied once, replacing whatever value the registered field held. The
    // rules below read this copy, so when BtnNext raises the global index, this director keeps its
    // own level until the scene loads again.
    currentlevel = L;
    // The condition is passed as the active flag, so the follower is also switched off in every
    // other level instead of keeping its state from the scene.
    show(PoliceManFollow, L == 4 || L == 6 || L == 17, "PoliceManFollow");
    if (SceneObject* player = refField(*this, Player, "Player")) {
        // Traffic runs only in levels 0 to 3 and 11; elsewhere the spawner is disabled explicitly.
        if (auto* traffic = player->getComponent<TrafficSpawner>())
            traffic->setEnabled(L == 0 || L == 1 || L == 2 || L == 3 || L == 11);
        else Log::warning(object().path(), ": ", className(), ".Player has no TrafficSpawner; step skipped");
    }
    if (L == 2) {
        show(Bag, true, "Bag");
        showEntry(dummy, 0, true, "dummy");
        showEntry(dummy, 1, true, "dummy");
    }
    // These levels can open with a cut scene, so the controls are hidden from the start.
    // OnObjectiveOk brings them back once the mission text is confirmed.
    if (L == 1 || L == 13 || L == 14) showControls(false);
    if (L == 13) showEntry(dummy, 2, true, "dummy");
    if (L == 11) BoatStop();
    if (L == 16) showEntry(dummy, 2, true, "dummy");
}

void My_Game_Manager::onStarted() {
    // The balance and the music volume come from the saved preferences, so they carry over from
    // one level to the next.
    PrefStore& prefs = engine().prefs();
    if (Text* coins = refField(*this, Coins, "Coins"))
        coins->setText(std::to_string(prefs.getInt(progress::kCurrency)));
    if (AudioSource* music = refField(*this, GP_Music, "GP_Music")) music->setVolume(prefs.getFloat(progress::kSound));
    if (currentlevel == 11) BoatStop();

    const int L = currentlevel;
    // The body follows the story in ranges of levels: 0 to 4 and 12 to 14 wear Original, 5 to 11
    // ChangeMaterial, 15 to 17 Date_Dress and 18 to 20 New_Prisoner. An index outside 0 to 20
    // falls back to Original.
    if (L >= 0 && L <= 4) setBodyMaterial(Original, "Original");
    else if (L >= 5 && L <= 11) setBodyMaterial(ChangeMaterial, "ChangeMaterial");
    else if (L >= 12 && L <= 14) setBodyMaterial(Original, "Original");
    else if (L >= 15 && L <= 17) setBodyMaterial(Date_Dress, "Date_Dress");
    else if (L >= 18 && L <= 20) setBodyMaterial(New_Prisoner, "New_Prisoner");
    else setBodyMaterial(Original, "Original");

    // The opening: the first matching row applies.
    auto musicOff = [this] {
        // Disables the music source for this scene only; the saved volume is untouched.
        if (AudioSource* music = refField(*this, GP_Music, "GP_Music")) music->setEnabled(false);
    };
    // A cut scene row needs both its level and its flag. In level 1 with Second true, CutScenes
    // entry 0 plays and onTick opens the text once Second turns false; with Second already false,
    // the last row applies instead.
    if (L == 0) {
        // Nothing else is opened for level 0 here: onTick sees the flag and shows the call panel,
        // and the mission text waits until first reads false.
        ringtone = true;
    } else if (L == 1 && Second) {
        showEntry(CutScenes, 0, true, "CutScenes");
    } else if (L == 3 && four) {
        show(Party_cutScene, true, "Party_cutScene");
    } else if (L == 11 && Twelveth) {
        showEntry(CutScenes, 3, true, "CutScenes");
    } else if (L == 13 && Thirteenth) {
        showEntry(CutScenes, 4, true, "CutScenes");
        musicOff();
    } else if (L == 14 && Fourth) {
        showEntry(CutScenes, 6, true, "CutScenes");
        musicOff();
    } else if (L == 17) {
        showEntry(CutScenes, 10, true, "CutScenes");
        // Time given to invoke is in game seconds, so the delay has to run while the time scale is
        // above zero.
        invoke(kLevel17TextDelay, [this] { C_Off(); });
    } else {
        // A ringing phone holds the text back. This branch does not place the player or activate
        // the level's objects; that happens when OnObjectiveOk calls LevelsandPositions.
        if (!ringtone) MissionDialougs();
        Log::info("else condition call missiondialouge");
    }
}

void My_Game_Manager::onTick() {
    // This repeats on every frame while ringtone is true, so hiding the call panel lasts only if
    // the flag is cleared as well.
    if (ringtone) {
        show(RingcallPanel, true, "RingcallPanel");
        show(phonecall_CutScene, false, "phonecall_CutScene");
    }
    // Each opening's follow-up runs once, on the first frame its flag reads false.
    auto follow = [this](bool flag, bool& done, int level) {
        // The flag means the opening is still going on, and done is the latch that belongs to it.
        // In level 3, four is the flag and forth the latch; in level 14, Fourth is the flag and
        // fourth the latch. Swapping a pair would run the follow-up at the wrong time or not at
        // all.
        if (flag || done || currentlevel != level) return false;
        // The latch is set before the caller acts; without it the text would reopen and the player
        // would be moved back on each frame.
        done = true;
        return true;
    };
    if (follow(first, once, 0)) {
        show(phonecall_CutScene, false, "phonecall_CutScene");
        // The text opens first and the level is set up behind it. OnObjectiveOk later calls
        // LevelsandPositions again, which puts the player back on the start marker.
        MissionDialougs();
        LevelsandPositions();
    }
    if (follow(Second, twice, 1)) {
        // The same entry that onStarted switched on for level 1 is switched off here, before the
        // text panel opens.
        showEntry(CutScenes, 0, false, "CutScenes");
        MissionDialougs();
        LevelsandPositions();
    }
    if (follow(four, forth, 3)) {
        show(Party_cutScene, false, "Party_cutScene");
        MissionDialougs();
        LevelsandPositions();
    }
    if (follow(Twelveth, tenth, 11)) {
        showEntry(CutScenes, 3, false, "CutScenes");
        MissionDialougs();
        LevelsandPositions();
    }
    // Thirteenth is the opening's flag and thirteenth its latch; they differ only in the first
    // letter.
    if (follow(Thirteenth, thirteenth, 13)) {
        show(phonecall_CutScene, false, "phonecall_CutScene");
        MissionDialougs();
        LevelsandPositions();
    }
    if (follow(Fourth, fourth, 14)) {
        MissionDialougs();
        LevelsandPositions();
    }
}

void My_Game_Manager::LevelsandPositions() {
    // Only the current entry is switched on; other entries are not switched off here. Calling this
    // method twice is harmless to the level object but moves the player back to the start.
    showEntry(Levels, currentlevel, true, "Levels");
    // If the list has no marker for this level, listEntry gives null and placeAt leaves the player
    // where the scene put it.
    mission::placeAt(*this, Player, listEntry(*this, PlayerPositions, currentlevel, "PlayerPositions"), "Player");
    const Ref<SceneObject>* marker = nullptr;
    const char* markerField = "";
    // The numbers in the marker names are not level indices: index 1 uses CarPositioninlevel2,
    // index 2 CarPositioninlevel3 and index 13 CarPosition4. A level without a case leaves the car
    // where it stands.
    switch (currentlevel) {
        case 1: marker = &CarPositioninlevel2, markerField = "CarPositioninlevel2"; break;
        case 2: marker = &CarPositioninlevel3, markerField = "CarPositioninlevel3"; break;
        case 11: marker = &CarPosition, markerField = "CarPosition"; break;
        case 13: marker = &CarPosition4, markerField = "CarPosition4"; break;
        case 14: marker = &CarPosition5, markerField = "CarPosition5"; break;
        case 15: marker = &CarPosition6, markerField = "CarPosition6"; break;
        case 16: marker = &CarPosition7, markerField = "CarPosition7"; break;
        default: break;
    }
    // The marker is looked up only for a level that has one, so the others log nothing about a
    // missing car position.
    if (marker) mission::placeAt(*this, Playercar, refField(*this, *marker, markerField), "Playercar");
}

// --- The mission text --------------------------------------------------------------------------

void My_Game_Manager::MissionDialougs() {
    // This must come before PlayText, because it empties the label and loads the level's text into
    // story, and PlayText takes its copy of story when it is called. Without a text for the level,
    // story stays empty and the panel opens with nothing to type.
    mission::openMissionText(*this);
    // A new text replaces one still being typed, rather than interleaving their letters.
    if (typing_) stopRoutine(typing_);
    typing_ = startRoutine(PlayText());
}

// Empties story as well as the label, so it has to run before a new text is loaded, as
// openMissionText does.
void My_Game_Manager::Clear_Text() { mission::clearText(*this); }

// Passes story by value, so clearing or replacing the field afterwards does not change a text
// already being typed.
Routine My_Game_Manager::PlayText() { return mission::typeText(Mission_Text, story); }

void My_Game_Manager::OnObjectiveOk() {
    // Confirming the text closes the panel and only then makes the level playable: its objects,
    // the positions and last the controls that openMissionText had hidden.
    show(ObjectivePanel, false, "ObjectivePanel");
    LevelsandPositions();
    // Level 8 is played without the controls and the health display.
    if (currentlevel != 8) showControls(true);
}

// --- Kills -------------------------------------------------------------------------------------

void My_Game_Manager::ReportKill() {
    // The count rises before the check, so that the kill being reported is included when
    // KillsCheck compares.
    killCounter = mission::saturatingAdd(killCounter, 1);
    KillsCheck();
}

void My_Game_Manager::KillsCheck() {
    const int k = killCounter;
    const int L = currentlevel;
    // The goal is fetched before any rule, so a level without an entry in EnemiesToKill runs none
    // of them, not even those with a fixed count such as level 20.
    const int* goalEntry = valueEntry(*this, EnemiesToKill, L, "EnemiesToKill");
    if (!goalEntry) return;
    const int goal = *goalEntry;
    // Rules with >= hold again for each kill past the goal, while rules with == match one exact
    // count. With a goal of 4, kills 4 and 5 both satisfy the first kind.
    if (L == 1 && k >= goal) {
        show(CounterCheckInMall, true, "CounterCheckInMall");
        showEntry(CutScenes, 1, true, "CutScenes");
    }
    if (L == 3 && k >= goal) invoke(3.0, [this] { Arrest(); });
    // Level 5 has two stages: the second kill brings in KillBoss whatever the goal is, and
    // reaching the goal starts the cut scene two game seconds later.
    if (L == 5 && k == 2) show(KillBoss, true, "KillBoss");
    if (L == 5 && k >= goal) invoke(2.0, [this] { CutSceneDelay(); });
    // beginEnd stands last because it claims the end of the level as a side effect. Evaluated
    // before the goal is reached, it would block every later success or failure.
    if ((L == 9 || L == 10 || L == 12) && k >= goal && beginEnd()) startRoutine(Success_Delay());
    // Level 16 ignores the goal's value: the third kill swaps Gf for the remaining enemies and
    // shows instruction 1, and the seventh kill shows instruction 2.
    if (L == 16 && k == 3) {
        showEntry(Instructions_, 1, true, "Instructions_");
        show(Gf, false, "Gf");
        show(Remaing_Enemies, true, "Remaing_Enemies");
    }
    if (L == 16 && k == 7) showEntry(Instructions_, 2, true, "Instructions_");
    // Level 20 ends at exactly three kills, whatever number its goal entry holds.
    if (L == 20 && k == 3 && beginEnd()) startRoutine(Success_Delay());
}

void My_Game_Manager::UpdateCoins() {
    // Payments change only the saved balance, so the label keeps its old number until this reads
    // the store again.
    if (Text* coins = refField(*this, Coins, "Coins"))
        coins->setText(std::to_string(engine().prefs().getInt(progress::kCurrency)));
}

// --- The ends of a level -----------------------------------------------------------------------

bool My_Game_Manager::beginEnd() {
    // The first outcome wins: success and failure both pass through this latch, so a level that is
    // already won cannot fail afterwards, and its coins are not paid a second time.
    if (levelEnded_) return false;
    levelEnded_ = true;
    return true;
}

void My_Game_Manager::Success() {
    // Level 5 is handed over before beginEnd is called, because Dia_Success claims the end itself
    // and would return at once if it were already taken.
    if (currentlevel == 5) {
        Dia_Success();
        return;
    }
    if (beginEnd()) startRoutine(Success_Delay());
}

Routine My_Game_Manager::Success_Delay() {
    // Callers must have claimed the end through beginEnd before starting this routine, since it
    // does not check again. The wait has to come before the time scale drops to zero below.
    co_await waitSeconds(0);
    PrefStore& prefs = engine().prefs();
    // The level index has not been raised yet, which is why the plain rule fits: winning index 4
    // with 4 stored gives 5, and winning index 2 again changes nothing.
    mission::applyUnlockRule(prefs, currentlevel);
    show(SuccessPanel, true, "SuccessPanel");
    showControls(false);
    showEntry(Levels, currentlevel, false, "Levels");
    // The payment does not depend on the unlock, so replaying a level that was already won pays
    // again: a balance of 250 becomes 350.
    mission::payCoins(prefs, mission::kCoinsPerSuccess);
    // Stops scaled game time behind the panel. HomeBtn, RestartBtn and BtnNext each set it back to
    // 1 before they load a scene.
    engine().time().setTimeScale(0);
}

void My_Game_Manager::Dia_Success() {
    // Unlocks and shows the panel like Success_Delay, but at once, without paying coins and
    // without switching off the level's objects.
    if (!beginEnd()) return;
    mission::applyUnlockRule(engine().prefs(), currentlevel);
    show(SuccessPanel, true, "SuccessPanel");
    showControls(false);
    engine().time().setTimeScale(0);
}

void My_Game_Manager::Failed() {
    // A failure leaves the saved progress and coins alone. The level's objects are switched off so
    // that only the panel remains in front of the stopped game.
    if (!beginEnd()) return;
    show(FailPanel, true, "FailPanel");
    showEntry(Levels, currentlevel, false, "Levels");
    showControls(false);
    engine().time().setTimeScale(0);
}

void My_Game_Manager::Dia_Paused() { mission::pause(*this); }

void My_Game_Manager::ResumeBtn() { mission::resume(*this); }

void My_Game_Manager::HomeBtn() {
    // The time scale belongs to the engine rather than the scene, so a stop set by a pause or an
    // end panel would carry over into the menu.
    engine().time().setTimeScale(1);
    engine().scenes().loadScene(kMainMenu);
}

void My_Game_Manager::RestartBtn() { mission::replayLevel(*this); }

void My_Game_Manager::BtnNext() {
    engine().time().setTimeScale(1);
    // The index is static and outlives the scene, so after the reload onCreated reads the raised
    // value and the same scene plays the next level.
    GlobalScripts::CurrLevelIndex = mission::saturatingAdd(GlobalScripts::CurrLevelIndex, 1);
    const int N = GlobalScripts::CurrLevelIndex;
    PrefStore& prefs = engine().prefs();
    if (prefs.getInt(progress::kMode) == 1) {
        // After index 10, N is 11 and the scene reloads; after index 11, N is 12, so mode 1 is
        // finished, the unlock preference is set and the menu opens.
        if (N <= kLastOfModeOne) {
            engine().scenes().reloadActiveScene();
        } else {
            prefs.setInt(progress::kUnlockMode, 1);
            engine().scenes().loadScene(kMainMenu);
        }
    }
    if (prefs.getInt(progress::kMode) == 2) {
        // Indices below 12 belong to mode 1 and 21 lies past the end, so both lead to the menu
        // instead of a reload.
        if (N >= kFirstOfModeTwo && N <= kLastOfModeTwo) engine().scenes().reloadActiveScene();
        else engine().scenes().loadScene(kMainMenu);
    }
}

}  // namespace cb
