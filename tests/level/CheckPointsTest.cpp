// Checkpoints and destinations: which arrivals count, the flag steps in their order, the
// level-specific arrivals with their delayed ends, and the smaller volumes.
#include <gtest/gtest.h>

#include "level/Arrow_Level.h"
#include "level/CheckPoints.h"
#include "level/DestinationPoint.h"
#include "level/Level_T_Check_Point.h"
#include "level/TriggersFPS.h"
#include "mission/My_Game_Manager1.h"
#include "platform/physics/BoxCollider.h"
#include "tests/mission/StoryStage.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;
using test::StoryStage;

// A story stage with one checkpoint "Check" (configured by `setUp` before the scene starts)
// and three visitors tagged "Player", "CarCoin" and "Enemy".
struct Course {
    // setUp runs after the visitors exist but before begin(), so the flags are in place when the
    // scene starts.
    explicit Course(int level, const std::function<void(CheckPoints&, StoryStage&)>& setUp = {}) : s(level) {
        Engine& e = s.engine;
        check = &e.addComponent<CheckPoints>(e.createObject("Check", s.world));
        for (const char* tag : {"Player", "CarCoin", "Enemy"}) {
            SceneObject& visitor = e.createObject(tag, s.world);
            visitor.setTag(tag);
            visitors.push_back(&e.addComponent<BoxCollider>(visitor));
        }
        if (setUp) setUp(*check, s);
        s.begin();
    }
    // Calls the trigger handler directly, so the visitors need no movement or overlap and an
    // arrival takes effect within the call.
    void arrive(int visitor) { check->onTriggerEnter(*visitors[static_cast<std::size_t>(visitor)]); }
    My_Game_Manager& d() { return *s.director; }

    StoryStage s;
    CheckPoints* check = nullptr;
    std::vector<Collider*> visitors;  // Player, CarCoin, Enemy
};

// Indices into Course::visitors, so their order must match the list of tags in the constructor.
enum { Walker, Car, Guard };

TEST(CheckPoints, OnlyThePlayerOnFootRunsTheStepsAndTheCheckpointThenRemovesItself) {
    SceneObject* next = nullptr;
    Course c(7, [&](CheckPoints& k, StoryStage& s) {
        next = &s.engine.createObject("Next", s.world);
        // Hidden first, as is the enemy below, so that being shown can only come from the arrival.
        next->setActive(false);
        k.Next_Destination = next;
        k.enemyOn = true;
        k.Enemies = {&s.engine.createObject("Thug", s.world)};
        k.Enemies[0]->setActive(false);
    });
    // The guard and the car must come before the walker: his arrival switches the checkpoint off,
    // and the checks that nothing happened would then prove nothing.
    c.arrive(Guard);
    c.arrive(Car);
    EXPECT_TRUE(c.check->object().activeSelf());
    EXPECT_FALSE(next->activeSelf());
    // Raised by hand so that the walker's arrival can be seen to clear it.
    c.d().first = true;
    c.arrive(Walker);
    EXPECT_FALSE(c.check->object().activeSelf());
    EXPECT_TRUE(next->activeSelf());
    EXPECT_TRUE(c.check->Enemies[0]->activeSelf());
    EXPECT_FALSE(c.d().first);
    // The test never sets Manager or currentlevel; the checkpoint has filled in both itself.
    EXPECT_EQ(c.check->Manager.get(), c.s.director);
    EXPECT_EQ(c.check->currentlevel, 7);
}

TEST(CheckPoints, AConversationOpensTheLevelsPanelOrNoneAndTheOtherStepsStillRun) {
    // Pairs of a level and the index of the conversation it opens; -1 stands for levels that open
    // none.
    const std::pair<int, int> cases[] = {{4, 0}, {12, 5}, {20, 10}, {8, -1}, {9, -1}};
    for (const auto& [level, entry] : cases) {
        SCOPED_TRACE(level);
        Course c(level, [](CheckPoints& k, StoryStage&) {
            k.conversation = true;
            k.hammer = true;
        });
        c.check->Hammer = c.d().Bag;  // any hidden object will do
        // Switched on so that the check below can see it go off, which happens only when a panel
        // opens.
        c.d().UIObjects->setActive(true);
        c.arrive(Walker);
        // Goes through all of 0 to 10, so a wrong panel opened beside the right one fails too.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(c.s.entryActive(c.d().Conversations, i), i == entry) << i;
        EXPECT_EQ(c.s.active(c.d().UIObjects), entry < 0);
        EXPECT_TRUE(c.s.active(c.d().Bag)) << "the hammer step ran";
    }
}

TEST(CheckPoints, CarArrivalsOfLevelsZeroThirteenAndFifteen) {
    Course zero(0);
    zero.arrive(Car);
    // The success panel is looked for one frame after the arrival, not at once.
    zero.s.run(Frames{1});
    EXPECT_TRUE(zero.s.active(zero.d().SuccessPanel));
    EXPECT_TRUE(zero.check->object().activeSelf()) << "a car arrival leaves the checkpoint";

    Course thirteen(13);
    thirteen.arrive(Car);
    EXPECT_TRUE(thirteen.s.entryActive(thirteen.d().CutScenes, 5));

    Course fifteen(15);
    // Shown by hand, since the arrival is expected to hide it.
    fifteen.d().Level_15_Destin->setActive(true);
    fifteen.arrive(Car);
    EXPECT_TRUE(fifteen.s.entryActive(fifteen.d().CutScenes, 8));
    EXPECT_FALSE(fifteen.s.active(fifteen.d().Level_15_Destin));
    EXPECT_FALSE(fifteen.s.active(fifteen.d().UIObjects));
    // 7.4 and then 7.6 seconds bracket the delayed end: the dummy entry is still off at the first
    // check and on at the second, when the cutscene has closed.
    fifteen.s.run(Seconds{7.4});
    EXPECT_FALSE(fifteen.s.entryActive(fifteen.d().dummy, 2));
    fifteen.s.run(Seconds{0.2});
    EXPECT_FALSE(fifteen.s.entryActive(fifteen.d().CutScenes, 8));
    EXPECT_TRUE(fifteen.s.entryActive(fifteen.d().dummy, 2));
}

// The arrival hides the checkpoint at once, yet the cutscene has to close 7 seconds later. The
// delayed end therefore must not depend on the checkpoint's object staying active, or the cutscene
// would never finish.
TEST(CheckPoints, LevelSixteensCutSceneEndsAfterTheCheckpointHasGone) {
    Course c(16, [](CheckPoints& k, StoryStage&) { k.Punishment = true; });
    c.arrive(Walker);
    EXPECT_TRUE(c.s.entryActive(c.d().CutScenes, 9));
    EXPECT_FALSE(c.check->object().activeSelf());
    EXPECT_TRUE(c.s.entryActive(c.d().PushUpsPunishment, 0)) << "the flag steps ran too";
    c.s.run(Seconds{7.05});
    EXPECT_FALSE(c.s.entryActive(c.d().CutScenes, 9));
    EXPECT_TRUE(c.s.entryActive(c.d().Instructions_, 0));
    EXPECT_TRUE(c.s.active(c.d().UIObjects));
}

TEST(CheckPoints, PhaseSuccessBagAndClothesSteps) {
    // Every step gets a course of its own, with the level and flags it needs, so no arrival can
    // affect the next.
    Course door(9, [](CheckPoints& k, StoryStage&) { k.BreakDoor = true; });
    door.arrive(Walker);
    EXPECT_TRUE(door.s.entryActive(door.d().GateBreakThings, 0));

    Course win(6, [](CheckPoints& k, StoryStage& s) {
        k.success = true;
        k.Prev_CutScene = s.director->CutScenes[2];
    });
    // Opened before the arrival, so that closing the previous cutscene is a visible change.
    win.d().CutScenes[2]->setActive(true);
    win.arrive(Walker);
    win.s.run(Frames{1});
    EXPECT_FALSE(win.s.entryActive(win.d().CutScenes, 2));
    EXPECT_TRUE(win.s.active(win.d().SuccessPanel));

    Course bag(2, [](CheckPoints& k, StoryStage& s) {
        k.Bag = true;
        k.friends = {s.director->Gf};
    });
    // Hidden by hand, so the check 1.05 seconds later shows that the arrival brought it back.
    bag.d().Bag->setActive(false);
    bag.arrive(Walker);
    EXPECT_FALSE(bag.s.active(bag.d().Gf));
    bag.s.run(Seconds{1.05});
    EXPECT_TRUE(bag.s.active(bag.d().Bag));

    Course clothes(18, [](CheckPoints& k, StoryStage&) { k.chang_btn_on = true; });
    clothes.d().Change_Cloth_On->object().setActive(false);
    clothes.arrive(Walker);
    EXPECT_TRUE(clothes.d().Change_Cloth_On->object().activeSelf());
}

TEST(Destinations, TheEscapeDestinationFollowsItsFlagsAndLevel) {
    test::Stage stage;
    // This global outlives any stage and may hold another test's level, so it is set before the
    // scene is built.
    GlobalScripts::CurrLevelIndex = 5;
    My_Game_Manager1* d = nullptr;
    DestinationPoint* point = nullptr;
    Collider* walker = nullptr;
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& root = e.createObject("Escape");
        d = &e.createObject("Director", &root).addComponent<My_Game_Manager1>();
        // Both fields get an object of their own, though the two share a name.
        for (auto* ref : {&d->UIObjects, &d->HealthCanvas}) *ref = &e.createObject("Shown", &root);
        d->Conversations = {&e.createObject("Dialogue", &root)};
        d->Conversations[0]->setActive(false);
        // Ten empty stories, enough for the level index 5 to be in range.
        d->storyOfLevel = std::vector<std::string>(10);
        point = &e.addComponent<DestinationPoint>(e.createObject("Point", &root));
        point->conversation = true;
        SceneObject& player = e.createObject("Player", &root);
        player.setTag("Player");
        walker = &e.addComponent<BoxCollider>(player);
        return root;
    });
    // One frame passes before the arrival, so the scene has started when the trigger is called.
    stage.run(Frames{1});
    point->onTriggerEnter(*walker);
    EXPECT_TRUE(d->Conversations[0]->activeSelf());
    EXPECT_FALSE(d->UIObjects->activeSelf());
    EXPECT_FALSE(point->object().activeSelf());
}

TEST(SmallVolumes, TheFinaleTheDriveGoalAndTheFirstPersonSwitch) {
    Course c(20);
    Engine& e = c.s.engine;
    auto& finale = e.addComponent<Level_T_Check_Point>(e.createObject("Finale", c.s.world));
    // The guard comes first, to show that the tag is checked before the conversation opens.
    finale.onTriggerEnter(*c.visitors[Guard]);
    EXPECT_FALSE(c.s.entryActive(c.d().Conversations, 9));
    finale.onTriggerEnter(*c.visitors[Walker]);
    EXPECT_TRUE(c.s.entryActive(c.d().Conversations, 9));
    // Unlike a CheckPoints volume, this one stays active after the player's arrival.
    EXPECT_TRUE(finale.object().activeSelf());

    auto& goal = e.addComponent<Arrow_Level>(e.createObject("Goal", c.s.world));
    goal.onTriggerEnter(*c.visitors[Car]);
    // Arrives again while the first arrival's delay is still running, the case in which a reward
    // could be paid twice.
    goal.onTriggerEnter(*c.visitors[Car]);
    // 1.9 and then 2.1 seconds bracket the delay of about 2 seconds before the success panel.
    c.s.run(Seconds{1.9});
    EXPECT_FALSE(c.s.active(c.d().SuccessPanel));
    c.s.run(Seconds{0.2});
    EXPECT_TRUE(c.s.active(c.d().SuccessPanel));
    EXPECT_FALSE(c.s.active(c.d().Playercar));
    // Gives a payment from the second arrival time to land before the total is read.
    c.s.run(Seconds{0.5});
    EXPECT_EQ(c.s.prefs().getInt("Total_Currency"), 100) << "the second arrival pays nothing more";

    auto& fps = e.addComponent<TriggersFPS>(e.createObject("Door", c.s.world));
    // Borrows three objects of the director; only their positions and active states matter here.
    fps.DTSFPS = c.d().Player;
    fps.rfpsfps = c.d().KillBoss;
    fps.tpscam = c.d().Gf;
    c.d().Player->transform().setPosition({3, 0, 4});
    // The switch happens on leaving the volume, not on entering it. The volume's own object then
    // takes the x position of DTSFPS, and the view changes from tpscam to rfpsfps.
    fps.onTriggerExit(*c.visitors[Walker]);
    EXPECT_NEAR(fps.transform().position().x, 3.0f, 1e-4);
    EXPECT_TRUE(c.s.active(c.d().KillBoss));
    EXPECT_FALSE(c.s.active(c.d().Gf));
}

}  // namespace
}  // namespace cb
