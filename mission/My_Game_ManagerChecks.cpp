// The director's content check: a story scene that would leave one of its rules without what it
// reads is refused by `cellblock validate`, instead of logging its way through a level.
#include <set>
#include <string>

#include "mission/My_Game_Manager.h"
#include "mission/StoryLevels.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/SplineFollower.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

// Entries 0 to 11. The highest one, 11, is the closing cut scene that `nextbtninConversation`
// shows and `Level_20_Cut_scene_Fun` hides, so a new cut scene with a higher index must raise this
// count.
constexpr int kCutSceneCount = 12;
constexpr int kConversationCount = 11;
// `Next_Instruction_Btn` hides entries 0 to 2 with a literal 3, so this count and that loop have
// to change together.
constexpr int kExtraCount = 3;  // `dummy` and `Instructions_`

using G = My_Game_Manager;

// Every entry 0 to count - 1 of a list of objects is given.
void requireEntries(CheckContext& ctx, const G& g, std::vector<Ref<SceneObject>> G::*member, int count) {
    const std::vector<Ref<SceneObject>>& list = g.*member;
    // A lambda, so the field's name is looked up only once a problem is found.
    const auto field = [&] { return fieldNameOf(g, member); };
    // A list that is too short gives one problem on the list itself, and the loop below then looks
    // only at the entries that exist. With 10 entries where 12 are needed, the list is named once
    // and entries 0 to 9 are checked for gaps. Entries from `count` upwards are ignored.
    if (static_cast<int>(list.size()) < count)
        ctx.problem(field(), "needs entries 0 to " + std::to_string(count - 1) + ", the scene gives " +
                                 std::to_string(list.size()));
    for (std::size_t i = 0; i < list.size() && static_cast<int>(i) < count; ++i)
        if (!list[i]) ctx.problem(field() + "/" + std::to_string(i), "entry " + std::to_string(i) + " is not given");
}

// A character that a dialogue or an event arms needs all three of its parts.
void requireFighter(CheckContext& ctx, const SceneObject* who, const std::string& field) {
    // An absent character passes here because the caller has already reported it, which saves a
    // second message for the same gap.
    if (!who) return;
    // These are the class names that `Bossenemyon`, `CivilianOn` and
    // `ConversationfinishWithprisonerGangters` switch on, so a part added there belongs in this
    // list too.
    for (const char* part : {"FightingPed_AA", "NavMeshAgent", "NpcBrain"})
        if (!who->getComponent(part)) ctx.problem(field, who->path() + " has no " + part + " to arm");
}

}  // namespace

// Notes the place before passing the problem on, which is what lets `problemOnce` stay quiet about
// it later. This call itself does not filter, so two different problems on one field are both
// reported.
void My_Game_Manager::ReportedPlaces::problem(const std::string& field, std::string message) {
    places_.insert(field);
    inner_.problem(field, std::move(message));
}

// Places are compared as whole strings. An empty entry already reported as "CutScenes/4" is not
// named again, but a problem on "CutScenes" as a whole does not silence one on "CutScenes/11".
void My_Game_Manager::ReportedPlaces::problemOnce(const std::string& field, std::string message) {
    if (!places_.count(field)) problem(field, std::move(message));
}

// Each level's row against what the scene gives: every object the row names for that level, once
// per place, unless the checks before have already named that place.
void My_Game_Manager::checkLevelRows(ReportedPlaces& ctx) const {
    // `use` completes the sentence of the message, as in "is not given; level 3 opens with it".
    // `what` names either a single field or an entry of a list, and an empty one means that the
    // row needs nothing there.
    const auto require = [&](int level, const DirectorObject& what, const char* use) {
        if (!what) return;
        const std::string because = "level " + std::to_string(level) + " " + use;
        if (what.field) {
            if (!(this->*what.field)) ctx.problemOnce(fieldNameOf(*this, what.field), "is not given; " + because);
            return;
        }
        const auto& list = this->*what.list;
        const std::string at = fieldNameOf(*this, what.list) + "/" + std::to_string(what.entry);
        // The negative test comes first because the cast would turn -1 into a huge index. A list
        // that is too short and an entry left empty get the same message.
        if (what.entry < 0 || static_cast<std::size_t>(what.entry) >= list.size() ||
            !list[static_cast<std::size_t>(what.entry)])
            ctx.problemOnce(at, "is not given; " + because);
    };
    const auto rows = StoryLevels::rows();
    // The row's index is the level number, so the order of the rows matters.
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const StoryLevel& row = rows[static_cast<std::size_t>(i)];
        for (const DirectorObject& extra : row.shownOnCreation) require(i, extra, "shows it when it is set up");
        require(i, row.opening.cutScene, "opens with it");
        require(i, row.opening.hiddenAfter, "hides it when its opening ends");
        // `row.car` is a plain member pointer, so it is wrapped as a single field; the null list
        // and the -1 are not read on that path.
        if (row.car) require(i, DirectorObject{row.car, nullptr, -1}, "places the car there");
        // A material is a `ResourceRef`, not a scene object, so it cannot go through `require` and
        // repeats the test here.
        if (row.material && !(this->*row.material))
            ctx.problemOnce(fieldNameOf(*this, row.material), "is not given; level " + std::to_string(i) + " wears it");
        // A negative number means that the level has no dialogue, the same rule
        // `nextbtninConversation` follows.
        if (row.conversation >= 0)
            require(i, DirectorObject{nullptr, &My_Game_Manager::Conversations, row.conversation}, "talks there");
        require(i, row.arrival.shown, "shows it when its checkpoint is reached");
        require(i, row.arrival.hidden, "hides it when its checkpoint is reached");
        require(i, row.checkpointCutScene.object, "switches it at its checkpoint");
    }
}

// The general checks run first and the level rows last, because `checkLevelRows` skips the places
// already reported. Moving it up would name the same gap twice.
void My_Game_Manager::checkContent(CheckContext& outer) const {
    ReportedPlaces ctx(outer);
    const int levelCount = StoryLevels::count();
    requireEntries(ctx, *this, &G::Levels, levelCount);
    requireEntries(ctx, *this, &G::PlayerPositions, levelCount);
    if (static_cast<int>(storyOfLevel.size()) < levelCount)
        ctx.problem("storyOfLevel", "needs a mission text for each level 0 to " + std::to_string(levelCount - 1) +
                                        ", the scene gives " + std::to_string(storyOfLevel.size()));
    // Covers the whole list, including texts beyond the last level, so a blank spare text is
    // refused as well.
    for (std::size_t i = 0; i < storyOfLevel.size(); ++i)
        if (storyOfLevel[i].empty())
            ctx.problem("storyOfLevel/" + std::to_string(i), "level " + std::to_string(i) + " has no mission text");
    // Only the length is checked. A goal of 0 is accepted, and `ObjectiveLine` hides its kill
    // count for such a level.
    if (static_cast<int>(EnemiesToKill.size()) < levelCount)
        ctx.problem("EnemiesToKill", "needs a kill goal for each level 0 to " + std::to_string(levelCount - 1) +
                                         ", the scene gives " + std::to_string(EnemiesToKill.size()));
    requireEntries(ctx, *this, &G::CutScenes, kCutSceneCount);
    requireEntries(ctx, *this, &G::Conversations, kConversationCount);
    requireEntries(ctx, *this, &G::dummy, kExtraCount);
    requireEntries(ctx, *this, &G::Instructions_, kExtraCount);
    checkDialogues(ctx);

    // Member pointers give both the value to test and the name to report, so a reference the rules
    // start to read needs just one more line here.
    Ref<SceneObject> G::*const objects[] = {
        &G::phonecall_CutScene,
        &G::Party_cutScene,
        &G::Arrest_Scene,
        &G::Final_Escape_Boat,
        &G::Level_15_Destin,
        &G::GoToCell,
        &G::fadeimg,
        &G::Player,
        &G::Player_,
        &G::ToChange,
        &G::UIObjects,
        &G::HealthCanvas,
        &G::SuccessPanel,
        &G::FailPanel,
        &G::PausePanel,
        &G::ObjectivePanel,
        &G::KillBoss,
        &G::Boss,
        &G::Civilianfighter,
        &G::CounterCheckInMall,
        &G::Bag,
        &G::RingcallPanel,
        &G::PoliceManFollow,
        &G::CarPosition,
        &G::CarPositioninlevel2,
        &G::CarPositioninlevel3,
        &G::CarPosition4,
        &G::CarPosition5,
        &G::CarPosition6,
        &G::CarPosition7,
        &G::Playercar,
        &G::All_Elements_Level_20,
        &G::Remaing_Enemies,
        &G::Gf,
    };
    for (Ref<SceneObject> G::*object : objects)
        if (!(this->*object)) ctx.problem(fieldNameOf(*this, object), "the object the rules read is not given");
    // These fields are not scene objects, so they do not fit the table above and are tested one by
    // one.
    if (!Coins) ctx.problem("Coins", "the coin label is not given");
    if (!GP_Music) ctx.problem("GP_Music", "the gameplay music is not given");
    if (!Mission_Text) ctx.problem("Mission_Text", "the mission-text label is not given");
    if (!Change_Cloth_On) ctx.problem("Change_Cloth_On", "the change-clothes button is not given");
    for (ResourceRef G::*material : {&G::Original, &G::ChangeMaterial, &G::Date_Dress, &G::New_Prisoner})
        if (!(this->*material)) ctx.problem(fieldNameOf(*this, material), "the body material is not given");

    // Looks inside the model only if it is given; a missing one was already reported from the
    // table.
    if (const SceneObject* model = ToChange.get(); model && !model->getComponent<SkinnedMeshRenderer>())
        ctx.problem("ToChange", model->path() + " has no SkinnedMeshRenderer to dress");
    // `BoatStop` and `BoatRun` skip their step without this component.
    if (const SceneObject* boat = Final_Escape_Boat.get(); boat && !boat->getComponent<SplineFollower>())
        ctx.problem("Final_Escape_Boat", boat->path() + " has no SplineFollower");
    requireFighter(ctx, Boss.get(), "Boss");
    requireFighter(ctx, Civilianfighter.get(), "Civilianfighter");
    // The list has no required length: an empty one passes and then no one is armed after the
    // talk. An empty entry is reported here, and `requireFighter` lets it pass.
    for (std::size_t i = 0; i < EnemyafterConversation.size(); ++i) {
        const std::string at = "EnemyafterConversation/" + std::to_string(i);
        if (!EnemyafterConversation[i]) ctx.problem(at, "entry " + std::to_string(i) + " is not given");
        requireFighter(ctx, EnemyafterConversation[i].get(), at);
    }
    checkLevelRows(ctx);
}

}  // namespace cb
