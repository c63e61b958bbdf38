// The director's dialogues: the eleven stepping handlers, closing a dialogue by level, and
// arming the characters a dialogue sets on the player.
#include "mission/My_Game_Manager.h"

#include "mission/MissionRules.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

namespace {
// The registered classes a dialogue arms; the fighter lives in a layer above this one.
constexpr const char* kFighter = "FightingPed_AA";
// Parts are looked up by these strings, so each must match the registered class name exactly; a
// typo still compiles.
constexpr const char* kAgent = "NavMeshAgent";
constexpr const char* kBrain = "NpcBrain";
// Switched on for the guards alone, and only on a guard that has it.
constexpr const char* kAttack = "NpcShooter";

// The eleven dialogues differ only in their lines, buttons, length and counter.
struct Dialogue {
    // Member pointers keep the table constant and free of any one director; `this->*` picks the
    // real list when a dialogue is stepped or checked.
    std::vector<Ref<SceneObject>> My_Game_Manager::*lines;
    int lineCount;
    Ref<SceneObject> My_Game_Manager::*next;
    Ref<SceneObject> My_Game_Manager::*ok;
    bool ownCounter;  // steps `count` instead of the shared `Counter`
    // The value logged is `Counter` even in the row that steps `count`.
    bool logsCounter;
};

using G = My_Game_Manager;
// The position in this table is the number the handlers pass to `stepConversation`: 0 for the
// first, 10 for the eleventh. Add new rows at the end, since inserting one would shift the
// handlers after it to the wrong dialogue.
constexpr Dialogue kDialogues[] = {
    {&G::TalkFirst, 5, &G::nextbutton, &G::okbutton, false, false},
    {&G::TalkWithPrisonersGang, 5, &G::nextbtn2, &G::okbtn2, false, false},
    {&G::TalkAgainwithjailer, 5, &G::nextbtn3, &G::okbtn3, false, false},
    {&G::TalkWithfrndsinJail, 5, &G::nextbtn4, &G::okbtn4, false, false},
    {&G::Talkwithcivilian, 5, &G::nextbtn5, &G::okbtn5, false, false},
    {&G::TalkwithMaleCivilian, 5, &G::nextbtn6, &G::okbtn6, false, false},
    {&G::Conver_With_G, 5, &G::nextbtn7, &G::okbtn7, false, true},
    {&G::Conver_With_Frnd, 12, &G::nextbtn8, &G::okbtn8, false, true},
    {&G::Conver_With_Boss_Friends, 5, &G::nextbtn9, &G::okbtn9, false, true},
    {&G::Conver_With_Boss, 13, &G::nextbtn10, &G::okbtn10, true, true},
    {&G::Con_W_C, 8, &G::nextbtn11, &G::okbtn11, false, true},
};

}  // namespace

// Reads the same table that the handlers step through, so the length checked is the length played.
void My_Game_Manager::checkDialogues(CheckContext& ctx) const {
    for (const Dialogue& d : kDialogues) {
        const auto& lines = this->*d.lines;
        const std::string linesField = fieldNameOf(*this, d.lines);
        if (static_cast<int>(lines.size()) < d.lineCount)
            ctx.problem(linesField, "the dialogue needs " + std::to_string(d.lineCount) + " lines, the scene gives " +
                                        std::to_string(lines.size()));
        // Every line given is checked, even those past `lineCount`, so a spare empty slot is a
        // problem too.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!lines[i]) ctx.problem(linesField + "/" + std::to_string(i), "the line is not given");
        if (!(this->*d.next))
            ctx.problem(fieldNameOf(*this, d.next), "the next button of " + linesField + " is not given");
        if (!(this->*d.ok)) ctx.problem(fieldNameOf(*this, d.ok), "the ok button of " + linesField + " is not given");
    }
}

// The index is not checked, so callers must pass 0 to 10. The log comes before the step and shows
// the counter as it was before this press.
void My_Game_Manager::stepConversation(int dialogue) {
    const Dialogue& d = kDialogues[dialogue];
    // The later handlers log the shared counter (the tenth too, though it steps its own).
    if (d.logsCounter) Log::info("CounterValue", Counter);
    mission::stepDialogue(*this, d.ownCounter ? count : Counter, d.lines, d.lineCount, d.next, d.ok);
}

// Each handler passes its ordinal less one, the row's place in `kDialogues`.
void My_Game_Manager::FirstConversationbtn() { stepConversation(0); }
void My_Game_Manager::SecondConversationbtn() { stepConversation(1); }
void My_Game_Manager::ThirdConversationbtn() { stepConversation(2); }
void My_Game_Manager::FourthConversationbtn() { stepConversation(3); }
void My_Game_Manager::FifthConversationbtn() { stepConversation(4); }
void My_Game_Manager::SixthConversationbtn() { stepConversation(5); }
void My_Game_Manager::SeventhConversationbtn() { stepConversation(6); }
void My_Game_Manager::EighthConversationbtn() { stepConversation(7); }
void My_Game_Manager::NinthConversationbtn() { stepConversation(8); }
void My_Game_Manager::TenthConversationbtn() { stepConversation(9); }
void My_Game_Manager::EleventhConversationbtn() { stepConversation(10); }

// Closes the level's dialogue and runs what the row says follows. The controls return first, so
// they come back even on a level without a dialogue, where the function stops early.
void My_Game_Manager::nextbtninConversation() {
    showControls(true);
    const StoryLevel& row = level();
    if (row.conversation < 0) return;
    showEntry(&G::Conversations, row.conversation, false);
    switch (row.afterConversation) {
        case AfterConversation::Nothing: break;
        case AfterConversation::GangAttacks: ConversationfinishWithprisonerGangters(); break;
        case AfterConversation::CivilianAttacks: CivilianOn(); break;
        case AfterConversation::GuardsAttack: CIviLLian(); break;
        case AfterConversation::Succeed: Success(); break;
        // The level's elements go off while the closing cut scene plays; `Level_20_Cut_scene_Fun`
        // undoes both steps when it ends.
        case AfterConversation::ClosingCutScene:
            show(&G::All_Elements_Level_20, false);
            showEntry(&G::CutScenes, 11, true);
            break;
        case AfterConversation::ControlsBack: show(&G::UIObjects, true); break;
    }
}

// Hides the fixed entry 9 and wins at once. It does not read the level's row or bring the controls
// back, unlike `nextbtninConversation`.
void My_Game_Manager::NextBtn_In_Level_Twenty() {
    showEntry(&G::Conversations, 9, false);
    Success();
}

void My_Game_Manager::ConversationfinishWithprisonerGangters() {
    for (int i = 0; i < static_cast<int>(EnemyafterConversation.size()); ++i) {
        // An entry that is not given is passed over, so the rest of the gang is still armed.
        SceneObject* enemy = listEntry(*this, &G::EnemyafterConversation, i);
        if (!enemy) continue;
        mission::enableByClass(*this, *enemy, kBrain);
        mission::enableByClass(*this, *enemy, kFighter);
        mission::enableByClass(*this, *enemy, kAgent);
    }
}

// Arms one character with the same three parts as each gang member; without the character nothing
// happens.
void My_Game_Manager::CivilianOn() {
    SceneObject* civilian = refTarget(*this, &G::Civilianfighter);
    if (!civilian) return;
    mission::enableByClass(*this, *civilian, kFighter);
    mission::enableByClass(*this, *civilian, kAgent);
    mission::enableByClass(*this, *civilian, kBrain);
}

// Unlike the gang and the civilian, a guard may lack parts, so each part is looked up before it is
// switched on. An empty list arms no one.
void My_Game_Manager::CIviLLian() {
    for (int i = 0; i < static_cast<int>(Guards_Civilian.size()); ++i) {
        SceneObject* guard = listEntry(*this, &G::Guards_Civilian, i);
        if (!guard) continue;
        // Each part is optional here: a guard without a gun is still armed with the rest.
        for (const char* part : {kAttack, kFighter, kAgent, kBrain})
            if (guard->getComponent(part)) mission::enableByClass(*this, *guard, part);
    }
}

// The 3 matches `kExtraCount`, with which the content check requires entries 0 to 2.
void My_Game_Manager::Next_Instruction_Btn() {
    for (int i = 0; i < 3; ++i) showEntry(&G::Instructions_, i, false);
}

}  // namespace cb
