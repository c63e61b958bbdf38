// One realistic story level written the way a level author writes it (level-measure/): its own
// file placed under the scene's levels, filling the director's per-level entries, with fighters,
// checkpoints, a door and a five-line dialogue from templates. The classes are stand-ins with
// the directors' field shapes.
#include <gtest/gtest.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

// Opens the level-measure folder from the source tree, loads its Story scene and follows the
// references from the director to the objects of Level 05. The component classes are registered
// first, since the content names them. The test then checks the per-level lists, the checkpoints,
// two kinds of fighter, the door and the dialogue's button, so a broken link between the level's
// parts shows up at the component that should hold it.
class StoryDirector : public Component {
public:
    // The lists are not all indexed by level. Level 05 is entry 5 of Levels and PlayerPositions,
    // but its dialogue is entry 1 of Conversations and its gang takes entries 0 and 1 of
    // EnemyafterConversation.
    std::vector<Ref<SceneObject>> Levels, PlayerPositions, Conversations, EnemyafterConversation;
    std::vector<std::string> storyOfLevel;
    std::vector<int> EnemiesToKill;
    // Refers to Text components rather than objects, so the test can read text() straight from an
    // entry.
    std::vector<Ref<Text>> TalkWithPrisonersGang;
    Ref<SceneObject> Boss, KillBoss;
    // Empty because the test asks only whether the button is bound to this method and does not
    // click it.
    void SecondConversationbtn() {}
};
// Both flags start as false, so the true that Yard is expected to have must come from the content.
class CheckPoints : public Component {
public:
    bool conversation = false, enemyOn = false;
    Ref<SceneObject> Next_Destination;
    std::vector<Ref<SceneObject>> Enemies;
};
// hp starts at 0, which differs from the 100 and 200 expected below, so a value that was not read
// would be noticed.
class Fighter : public Component {
public:
    int hp = 0;
    std::vector<Ref<SceneObject>> patrol;
};
// Sits on the child named Fist, apart from the Fighter on its parent, so damage has to reach an
// object deeper in the fighter.
class FighterHand : public Component {
public:
    int damage = 0;
};
class Door : public Component {
public:
    bool locked = false;
};

// One constant carries all five registrations through &&, which stops at the first that returns
// false; those after it would then not run.
const bool registered =
    registerClass<StoryDirector>("TestStoryDirector",
                                 [](auto& c) {
                                     c.field("Levels", &StoryDirector::Levels)
                                         .field("PlayerPositions", &StoryDirector::PlayerPositions)
                                         .field("Conversations", &StoryDirector::Conversations)
                                         .field("EnemyafterConversation", &StoryDirector::EnemyafterConversation)
                                         .field("storyOfLevel", &StoryDirector::storyOfLevel)
                                         .field("EnemiesToKill", &StoryDirector::EnemiesToKill)
                                         .field("TalkWithPrisonersGang", &StoryDirector::TalkWithPrisonersGang)
                                         .field("Boss", &StoryDirector::Boss)
                                         .field("KillBoss", &StoryDirector::KillBoss);
                                     // Makes the method known by name, so that a button in the
                                     // content can be bound to it.
                                     c.op("SecondConversationbtn", &StoryDirector::SecondConversationbtn);
                                 }) &&
    registerClass<CheckPoints>("TestCheckPoints",
                               [](auto& c) {
                                   c.field("conversation", &CheckPoints::conversation)
                                       .field("enemyOn", &CheckPoints::enemyOn)
                                       .field("Next_Destination", &CheckPoints::Next_Destination)
                                       .field("Enemies", &CheckPoints::Enemies);
                               }) &&
    registerClass<Fighter>("TestFighter",
                           [](auto& c) { c.field("hp", &Fighter::hp).field("patrol", &Fighter::patrol); }) &&
    registerClass<FighterHand>("TestFighterHand", [](auto& c) { c.field("damage", &FighterHand::damage); }) &&
    registerClass<Door>("TestDoor", [](auto& c) { c.field("locked", &Door::locked); });

TEST(LevelMeasure, ALevelInOneFileBuildsEverythingItsDirectorNeeds) {
    ContentErrors errors;
    // The folder is found from a path set at build time, not from the directory in which the tests
    // are started.
    auto library = ContentLibrary::open(
        std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "tests/platform/content/level-measure", errors);
    ASSERT_TRUE(library) << errors.str();
    Engine engine;
    // Has to come before loadNow, which gets only the scene's name and needs the installed content
    // to find it.
    library->install(engine);
    ASSERT_TRUE(engine.scenes().loadNow("Story"));
    Scene& scene = engine.scene();
    auto* director = scene.find("/Director")->getComponent<StoryDirector>();
    SceneObject* level = scene.find("/Levels/Level 05");
    // Both pointers are needed by nearly everything below, so the test stops here if either is
    // null.
    ASSERT_TRUE(director && level);

    ASSERT_EQ(director->Levels.size(), 21u);
    // The 21 entries run from 0 to 20. Just entry 5 has an object; the rest must be empty, which
    // shows that a single level file neither shifts nor fills its neighbours.
    for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(director->Levels[i].get(), i == 5 ? level : nullptr) << i;
    EXPECT_EQ(director->PlayerPositions[5].get(), scene.find("/Levels/Level 05/Start"));
    EXPECT_EQ(director->EnemiesToKill[5], 3);
    // Entry 4 lies below the filled entry 5 and keeps the empty text.
    EXPECT_EQ(director->storyOfLevel[4], "");
    EXPECT_EQ(director->Conversations[1].get(), scene.find("/Levels/Level 05/Dialogue"));
    ASSERT_EQ(director->TalkWithPrisonersGang.size(), 5u);
    // Entry 4 is the last of the five lines, so a wrong order or a lost line would show here.
    EXPECT_EQ(director->TalkWithPrisonersGang[4]->text(), "Get him, boys.");
    EXPECT_EQ(director->Boss.get(), scene.find("/Levels/Level 05/Boss Crew/Gangster"));
    EXPECT_EQ(director->KillBoss.get(), scene.find("/Levels/Level 05/Kill Boss Hint"));

    auto* yard = scene.find("/Levels/Level 05/Yard")->getComponent<CheckPoints>();
    EXPECT_TRUE(yard->conversation);
    EXPECT_EQ(yard->Next_Destination.get(), scene.find("/Levels/Level 05/Gate"));
    // The entry is the crew's group object, not a single fighter; the boss is a child of that
    // group.
    EXPECT_EQ(scene.find("/Levels/Level 05/Gate")->getComponent<CheckPoints>()->Enemies[0].get(),
              scene.find("/Levels/Level 05/Boss Crew"));

    auto* boss = director->Boss->getComponent<Fighter>();
    EXPECT_EQ(boss->hp, 200);
    // The boss patrols one point, P3, while the first gang member below has two, ending in P2. The
    // lists must stay separate for each fighter.
    ASSERT_EQ(boss->patrol.size(), 1u);
    EXPECT_EQ(boss->patrol[0].get(), scene.find("/Levels/Level 05/Patrol/P3"));
    // The boss hits for 20 and the second gang member for 10, so the value set for one fighter
    // must not spread to another.
    EXPECT_EQ(director->Boss->findChild("Fist")->getComponent<FighterHand>()->damage, 20);
    auto* gangA = director->EnemyafterConversation[0]->getComponent<Fighter>();
    EXPECT_EQ(gangA->hp, 100);
    ASSERT_EQ(gangA->patrol.size(), 2u);
    EXPECT_EQ(gangA->patrol[1].get(), scene.find("/Levels/Level 05/Patrol/P2"));
    EXPECT_EQ(director->EnemyafterConversation[1]->findChild("Fist")->getComponent<FighterHand>()->damage, 10);
    EXPECT_TRUE(scene.find("/Levels/Level 05/Cell Door")->getComponent<Door>()->locked);

    // The binding is looked up by the registered class and method names, so renaming either in the
    // registration above must be matched here and in the content.
    EXPECT_TRUE(scene.find("/Levels/Level 05/Dialogue/Next")
                    ->getComponent<Button>()
                    ->onClick()
                    .includes("TestStoryDirector", "SecondConversationbtn"));
}

}  // namespace
}  // namespace cb
