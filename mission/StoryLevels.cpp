#include "mission/StoryLevels.h"

#include <algorithm>

#include "mission/My_Game_Manager.h"

namespace cb {

namespace {

using G = My_Game_Manager;

DirectorObject object(Ref<SceneObject> G::*field) { return {field, nullptr, -1}; }
DirectorObject entry(std::vector<Ref<SceneObject>> G::*list, int index) { return {nullptr, list, index}; }

using Opening = StoryOpening;
using After = AfterConversation;
using End = StoryArrival::End;

std::vector<StoryLevel> makeTable() {
    std::vector<StoryLevel> t(21);
    // 0: the night of the job: the phone call, then the drive; the car at the garage wins.
    t[0].traffic = true;
    t[0].opening = {
        .kind = Opening::Phone, .flag = &G::first, .done = &G::once, .hiddenAfter = object(&G::phonecall_CutScene)};
    t[0].arrival = {.tag = "CarCoin", .succeeds = true};
    t[0].checkpointCutScene = {.object = entry(&G::CutScenes, 0), .shows = true, .needsIndex = 1};
    // 1: the mall: the drive in, the guards at the counter, the getaway.
    t[1].traffic = true;
    t[1].controlsHidden = true;
    t[1].opening = {.kind = Opening::CutSceneWhileFlag,
                    .cutScene = entry(&G::CutScenes, 0),
                    .flag = &G::Second,
                    .done = &G::twice,
                    .hiddenAfter = entry(&G::CutScenes, 0)};
    t[1].car = &G::CarPositioninlevel2;
    t[1].kills = {KillRule{-1, KillStep::MallCounter}};
    t[1].killRules = 1;
    // 2: the drop: the bag rides along to the docks.
    t[2].traffic = true;
    t[2].shownOnCreation = {object(&G::Bag), entry(&G::dummy, 0), entry(&G::dummy, 1)};
    t[2].car = &G::CarPositioninlevel3;
    // 3: the party: a rival crew crashes it; the police end it.
    t[3].traffic = true;
    t[3].opening = {.kind = Opening::CutSceneWhileFlag,
                    .cutScene = object(&G::Party_cutScene),
                    .flag = &G::four,
                    .done = &G::forth,
                    .hiddenAfter = object(&G::Party_cutScene)};
    t[3].kills = {KillRule{-1, KillStep::ArrestSoon}};
    t[3].killRules = 1;
    t[3].arrestEnds = true;
    // 4: booked in: the jailer's talk on the way to the cell.
    t[4].policeman = true;
    t[4].conversation = 0;
    // 5: the yard: the gang's welcome, the fight, then their boss.
    t[5].material = &G::ChangeMaterial;
    t[5].kills = {KillRule{2, KillStep::KillBossHint}, KillRule{-1, KillStep::YardWon}};
    t[5].killRules = 2;
    t[5].conversation = 1;
    t[5].afterConversation = After::GangAttacks;
    t[5].endsWithoutCoins = true;
    // 6 to 10: the punishment, friends inside, the vents, the laundry, the kitchen.
    t[6].policeman = true;
    t[6].material = &G::ChangeMaterial;
    t[6].conversation = 2;
    t[7].material = &G::ChangeMaterial;
    t[7].conversation = 3;
    t[8].material = &G::ChangeMaterial;
    t[8].controlsAfterText = false;
    t[9].material = &G::ChangeMaterial;
    t[9].kills = {KillRule{-1, KillStep::Succeed}};
    t[9].killRules = 1;
    t[10].material = &G::ChangeMaterial;
    t[10].kills = {KillRule{-1, KillStep::Succeed}};
    t[10].killRules = 1;
    // 11: over the wall: a stolen car, a civilian in the way, the boat held.
    t[11].traffic = true;
    t[11].boatStopped = true;
    t[11].material = &G::ChangeMaterial;
    t[11].opening = {.kind = Opening::CutSceneWhileFlag,
                     .cutScene = entry(&G::CutScenes, 3),
                     .flag = &G::Twelveth,
                     .done = &G::tenth,
                     .hiddenAfter = entry(&G::CutScenes, 3)};
    t[11].car = &G::CarPosition;
    t[11].conversation = 4;
    t[11].afterConversation = After::CivilianAttacks;
    t[11].checkpointCutScene = {.object = entry(&G::CutScenes, 3), .shows = false};
    // 12: the second mode begins back in town: the guards and a loud civilian.
    t[12].mode = 2;
    t[12].kills = {KillRule{-1, KillStep::Succeed}};
    t[12].killRules = 1;
    t[12].conversation = 5;
    t[12].afterConversation = After::GuardsAttack;
    // 13: the drive out of town; the car at the checkpoint plays its cut scene.
    t[13].mode = 2;
    t[13].controlsHidden = true;
    t[13].shownOnCreation = {entry(&G::dummy, 2)};
    t[13].opening = {.kind = Opening::CutSceneWhileFlag,
                     .cutScene = entry(&G::CutScenes, 4),
                     .musicOff = true,
                     .flag = &G::Thirteenth,
                     .done = &G::thirteenth,
                     .hiddenAfter = object(&G::phonecall_CutScene)};
    t[13].car = &G::CarPosition4;
    t[13].arrival = {.tag = "CarCoin", .shown = entry(&G::CutScenes, 5)};
    // 14: home; the door plays its cut scene.
    t[14].mode = 2;
    t[14].laterYard = true;
    t[14].controlsHidden = true;
    t[14].opening = {.kind = Opening::CutSceneWhileFlag,
                     .cutScene = entry(&G::CutScenes, 6),
                     .musicOff = true,
                     .flag = &G::Fourth,
                     .done = &G::fourth};
    t[14].car = &G::CarPosition5;
    t[14].doorCutScene = true;
    // 15 and 16: the date, and the ambush after it.
    t[15].mode = 2;
    t[15].laterYard = true;
    t[15].material = &G::Date_Dress;
    t[15].car = &G::CarPosition6;
    t[15].arrival = {.tag = "CarCoin",
                     .hidesControls = true,
                     .shown = entry(&G::CutScenes, 8),
                     .hidden = object(&G::Level_15_Destin),
                     .endAfter = 7.5,
                     .end = End::CutOff};
    t[16].mode = 2;
    t[16].laterYard = true;
    t[16].material = &G::Date_Dress;
    t[16].shownOnCreation = {entry(&G::dummy, 2)};
    t[16].car = &G::CarPosition7;
    t[16].kills = {KillRule{3, KillStep::SecondInstruction}, KillRule{7, KillStep::ThirdInstruction}};
    t[16].killRules = 2;
    t[16].arrival = {.tag = "Player",
                     .hidesControls = true,
                     .shown = entry(&G::CutScenes, 9),
                     .endAfter = 7.0,
                     .end = End::CutOffNew};
    // 17 to 20: caught again, the new friend, the boss's friends, the escape.
    t[17].mode = 2;
    t[17].laterYard = true;
    t[17].policeman = true;
    t[17].material = &G::Date_Dress;
    t[17].opening = {.kind = Opening::CutSceneThenText, .cutScene = entry(&G::CutScenes, 10), .textAfter = 8.5};
    t[17].conversation = 6;
    t[18].mode = 2;
    t[18].laterYard = true;
    t[18].material = &G::New_Prisoner;
    t[18].conversation = 7;
    t[18].afterConversation = After::Succeed;
    t[19].mode = 2;
    t[19].laterYard = true;
    t[19].material = &G::New_Prisoner;
    t[19].conversation = 8;
    t[19].afterConversation = After::ClosingCutScene;
    t[20].mode = 2;
    t[20].laterYard = true;
    t[20].material = &G::New_Prisoner;
    t[20].kills = {KillRule{3, KillStep::Succeed}};
    t[20].killRules = 1;
    t[20].conversation = 10;
    t[20].afterConversation = After::ControlsBack;
    return t;
}

std::vector<StoryLevel>& table() {
    static std::vector<StoryLevel> rows = makeTable();
    return rows;
}

// The rows of an index before the first level and of one past the last: no level's rules, but
// past the last level the yard keeps its later look.
const StoryLevel kBeforeLevels{};
const StoryLevel kBeyondLevels{.laterYard = true};

}  // namespace

int StoryLevels::count() { return static_cast<int>(table().size()); }

const StoryLevel& StoryLevels::at(int index) {
    const auto& rows = table();
    if (index < 0) return kBeforeLevels;
    return index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)] : kBeyondLevels;
}

std::span<const StoryLevel> StoryLevels::rows() { return table(); }

int StoryLevels::lastOfMode(int mode) {
    for (int i = count() - 1; i >= 0; --i)
        if (at(i).mode == mode) return i;
    return -1;
}

int StoryLevels::firstOfMode(int mode) {
    for (int i = 0; i < count(); ++i)
        if (at(i).mode == mode) return i;
    return -1;
}

StoryLevels::ExtraRow::ExtraRow(const StoryLevel& row) { table().push_back(row); }
StoryLevels::ExtraRow::~ExtraRow() { table().pop_back(); }

}  // namespace cb
