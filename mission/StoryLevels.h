#pragma once
// The story's levels, one row each: what the director and the level objects do that differs by
// level. The code that reads a row is written once; a level is its file, its row here and its
// walkthrough.
//
// - A row names the director's objects by member (`DirectorObject`): a field, or an entry of a
//   list field. Checked access names them as the class registers them when one is missing.
// - `StoryLevels::at` of an index outside the table is the row of no level: nothing is shown on
//   creation, the traffic is off, the body wears `Original` and the opening is the mission text
//   (past the last level the prison yard keeps its later look).
// - The director's content check reads each row: everything a level's row names must be there.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Handle.h"

namespace cb {

class My_Game_Manager;
class SceneObject;

// An object of the story director: the field `field`, or entry `entry` of the list `list`.
struct DirectorObject {
    Ref<SceneObject> My_Game_Manager::*field = nullptr;
    std::vector<Ref<SceneObject>> My_Game_Manager::*list = nullptr;
    int entry = -1;
    explicit operator bool() const { return field || list; }
};

// How a level opens when the director is first started.
enum class StoryOpening : std::uint8_t {
    Text,               // the mission text (unless the phone is ringing)
    Phone,              // the phone rings; answering it plays the phone-call cut scene
    CutSceneWhileFlag,  // while `flag` is set, the cut scene plays; else the mission text
    CutSceneThenText,   // the cut scene, then `C_Off` after `textAfter` seconds
};

struct StoryOpeningRule {
    StoryOpening kind = StoryOpening::Text;
    DirectorObject cutScene{};              // shown when the director starts
    bool musicOff = false;                  // the gameplay music's audio is off meanwhile
    double textAfter = 0;                   // CutSceneThenText: seconds until `C_Off`
    bool My_Game_Manager::*flag = nullptr;  // set while the opening runs; a cut scene clears it
    bool My_Game_Manager::*done = nullptr;  // set once the opening's follow-up has run
    DirectorObject hiddenAfter{};           // hidden when the flag clears
};

enum class KillStep : std::uint8_t {
    MallCounter,        // the mall's counter and the cut scene of the robbery's end
    ArrestSoon,         // `Arrest` after 3 s
    KillBossHint,       // the hint to take on the boss
    YardWon,            // `CutSceneDelay` after 2 s
    Succeed,            // the success routine, once
    SecondInstruction,  // the second instruction panel, the remaining-enemies display, no girlfriend
    ThirdInstruction,   // the third instruction panel
};

// A kill rule: at `kills` kills exactly, or (kills < 0) whenever the count reaches the goal.
struct KillRule {
    int kills = -1;
    KillStep step = KillStep::Succeed;
};

enum class AfterConversation : std::uint8_t {
    Nothing,
    GangAttacks,      // `ConversationfinishWithprisonerGangters`
    CivilianAttacks,  // `CivilianOn`
    GuardsAttack,     // `CIviLLian`
    Succeed,          // `Success`
    ClosingCutScene,  // the final part's objects hidden, the closing cut scene shown
    ControlsBack,     // the in-play controls shown again
};

// What a checkpoint does in this level before it looks at the arrival's tag (and then stays).
struct StoryArrival {
    const char* tag = nullptr;  // "CarCoin" or "Player"; null: nothing
    bool hidesControls = false;
    DirectorObject shown{}, hidden{};
    bool succeeds = false;
    double endAfter = 0;  // seconds until the cut scene's end, when it has one
    enum class End : std::uint8_t { None, CutOff, CutOffNew } end = End::None;
};

// What a checkpoint with its `CutScene` flag does in this level.
struct StoryCheckpointCutScene {
    DirectorObject object{};
    bool shows = false;
    int needsIndex = -1;  // the checkpoint's `CutSceneIndexinLevel` it needs; -1: any
};

struct StoryLevel {
    int mode = 1;  // the mode whose level panel plays it
    // When the director is created.
    bool policeman = false;
    bool traffic = false;
    bool controlsHidden = false;
    std::array<DirectorObject, 3> shownOnCreation{};
    bool boatStopped = false;  // also once more when it starts
    // When it starts.
    ResourceRef My_Game_Manager::*material = nullptr;  // null: `Original`
    StoryOpeningRule opening{};
    // When the player is placed.
    Ref<SceneObject> My_Game_Manager::*car = nullptr;
    bool controlsAfterText = true;
    std::array<KillRule, 2> kills{};
    int killRules = 0;
    int conversation = -1;  // the `Conversations` entry its checkpoint opens and its next button closes
    AfterConversation afterConversation = AfterConversation::Nothing;
    StoryArrival arrival{};
    StoryCheckpointCutScene checkpointCutScene{};
    bool doorCutScene = false;      // the player at the level's door plays a cut scene
    bool laterYard = false;         // the prison yard in its later look
    bool endsWithoutCoins = false;  // a success shows the panel at once and pays nothing
    bool arrestEnds = false;        // the arrest's success closes the arrest scene
};

class StoryLevels {
public:
    static int count();
    static const StoryLevel& at(int index);
    // The last index of `mode`'s levels, and the first; -1 when the mode has none.
    static int lastOfMode(int mode);
    static int firstOfMode(int mode);
    static std::span<const StoryLevel> rows();

    // For a test: the table with one more row while the object lives.
    class ExtraRow {
    public:
        explicit ExtraRow(const StoryLevel& row);
        ~ExtraRow();
        ExtraRow(const ExtraRow&) = delete;
        ExtraRow& operator=(const ExtraRow&) = delete;
    };
};

}  // namespace cb
