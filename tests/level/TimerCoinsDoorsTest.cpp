// The level timer, coin pickups and the doors that open on contact.
#include <gtest/gtest.h>

#include "level/CoinsCollection.h"
#include "level/HomeDoorOpen.h"
#include "level/TimeController.h"
#include "level/doorOpen.h"
#include "mission/My_Game_Manager.h"
#include "platform/physics/Collider.h"
#include "tests/level/LevelStage.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;

TEST(LevelTimer, TheLabelReadsHoursMinutesAndSecondsAndNeverANegativeFigure) {
    // Fractions are cut off, not rounded, so 59.9 reads 59 and 9.99 reads 09. Anything below zero
    // reads as zero. Minutes are not carried into hours: 6000 s is 100 minutes and widens the
    // middle field to three digits.
    const std::pair<float, const char*> cases[] = {
        {125, "00:02:05"}, {59.9f, "00:00:59"},  {600, "00:10:00"},   {65, "00:01:05"},  {9.99f, "00:00:09"},
        {0, "00:00:00"},   {-0.01f, "00:00:00"}, {-1.5f, "00:00:00"}, {-75, "00:00:00"}, {6000, "00:100:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeController::label(seconds), text) << seconds;
}

// The second entry, 999, and the remainder of 1 are there to be noticed if the timer used them:
// the clock would then start at 00:16:39 instead of at `limit`.
std::string timer(int limit) {
    return R"J({"name": "Clock", "components": [{"class": "Text"}]},
      {"name": "Timer", "components": [{"class": "TimeController", "timecounterText": "/Clock",
       "timeToCompleteLevels": [)J" +
           std::to_string(limit) + R"J(, 999], "remainder": 1}]})J";
}

TEST(LevelTimer, CountsDownInGameTimeAndFailsTheLevelOnce) {
    LevelStage s(timer(65), "My_Game_Manager");
    s.run(Frames{1});
    EXPECT_EQ(s.get<Text>("/Clock")->text(), "00:01:05") << "entry 0 is the limit, whatever the file says";
    // 64.9 s and then 0.2 s more put the two checks on either side of the 65 s limit.
    s.run(Seconds{64.9});
    EXPECT_FALSE(s.active("/Fail"));
    s.run(Seconds{0.2});
    EXPECT_TRUE(s.active("/Fail"));
    EXPECT_TRUE(TimeController::isTimeOver);
    EXPECT_EQ(s.timeScale(), 0.0f);
    // The failure has stopped game time, yet frames still run; the label must hold at zero through
    // them.
    s.run(Frames{3});
    EXPECT_EQ(s.get<Text>("/Clock")->text(), "00:00:00");
    // A fresh 10 s: the countdown runs again once play resumes, and can fail again.
    auto* clock = s.get<TimeController>("/Timer");
    // Clears the time-over flag at once, before any frame runs.
    clock->starton_failtime();
    EXPECT_FALSE(TimeController::isTimeOver);
    s.engine.time().setTimeScale(1);
    s.run(Seconds{5});
    // Five of the fresh ten seconds have gone. As the label cuts fractions, it reads 05 for
    // anything from 5 up to just under 6 seconds left.
    EXPECT_EQ(s.get<Text>("/Clock")->text(), "00:00:05");
}

TEST(LevelTimer, ALimitOfZeroFailsAtTheFirstTickAndAMissingDirectorIsLogged) {
    {
        LevelStage s(timer(0), "My_Game_Manager");
        s.run(Frames{1});
        EXPECT_TRUE(s.active("/Fail"));
    }
    LevelStage bare(timer(0), "");
    // Two ticks with the time already over: the count of 1 below shows that the second does not
    // report the failure again.
    bare.run(Frames{2});
    EXPECT_EQ(bare.log.count("TimeController found no My_Game_Manager in the scene for Failed"), 1u);
}

// The three colliders differ in their tags, which decide who may take the coin.
const char* kCoin = R"J(
  {"name": "Icon", "active": true},
  {"name": "Coin", "components": [{"class": "AudioSource"}, {"class": "BoxCollider", "isTrigger": true},
    {"class": "CoinsCollection", "coincollect": "Click", "CoinPNG": "/Icon"}]},
  {"name": "Walker", "tag": "Player", "components": [{"class": "BoxCollider"}]},
  {"name": "Car", "tag": "CarCoin", "components": [{"class": "BoxCollider"}]},
  {"name": "Guard", "tag": "Enemy", "components": [{"class": "BoxCollider"}]})J";

TEST(Coins, ThePlayerOrThePlayersCarTakesACoinForTwenty) {
    for (const char* taker : {"/Walker", "/Car"}) {
        SCOPED_TRACE(taker);
        LevelStage s(kCoin, "My_Game_Manager1");
        // A balance that is not zero shows that the coin adds to it: 30 + 20 = 50.
        s.prefs().setInt("Total_Currency", 30);
        s.run(Frames{1});
        EXPECT_FALSE(s.active("/Icon")) << "hidden when the coin starts";
        s.get<CoinsCollection>("/Coin")->onTriggerEnter(*s.get<Collider>(taker));
        EXPECT_EQ(s.prefs().getInt("Total_Currency"), 50);
        // The coin goes at once, but the icon must still be hidden and the label updated about a
        // second later, so that delayed step has to outlast the coin's own object.
        EXPECT_FALSE(s.active("/Coin"));
        EXPECT_TRUE(s.active("/Icon"));
        // The new balance is already stored at this point; only its display lags behind.
        EXPECT_EQ(s.get<Text>("/Coins")->text(), "") << "the label waits for the icon";
        s.run(Seconds{1.05});
        EXPECT_FALSE(s.active("/Icon"));
        EXPECT_EQ(s.get<Text>("/Coins")->text(), "50");
    }
}

TEST(Coins, AnyOtherTagLeavesTheCoinInPlace) {
    LevelStage s(kCoin, "My_Game_Manager1");
    s.run(Frames{1});
    s.get<CoinsCollection>("/Coin")->onTriggerEnter(*s.get<Collider>("/Guard"));
    EXPECT_TRUE(s.active("/Coin"));
    // Nothing was stored beforehand, so even writing an unchanged balance of 0 would show up here.
    EXPECT_FALSE(s.prefs().hasKey("Total_Currency"));
}

// The cell's Animator starts disabled and sits on the parent of the trigger object, so the door
// opens by enabling a component one level up.
const char* kDoors = R"J(
  {"name": "House", "components": [{"class": "Animator", "controller": "Animators/Task"}]},
  {"name": "Porch", "components": [{"class": "BoxCollider", "isTrigger": true}, {"class": "HomeDoorOpen", "Door": "/House"}]},
  {"name": "Cell", "components": [{"class": "Animator", "controller": "Animators/Task", "enabled": false}], "children": [
    {"name": "Step", "components": [{"class": "BoxCollider", "isTrigger": true}, {"class": "doorOpen"}]}]},
  {"name": "Walker", "tag": "Player", "components": [{"class": "BoxCollider"}]},
  {"name": "Guard", "tag": "Enemy", "components": [{"class": "BoxCollider"}]},
  {"name": "Player_"}, {"name": "Cut7", "active": false})J";

TEST(Doors, AHouseDoorFollowsWhoeverLeavesItsTrigger) {
    LevelStage s(kDoors, "My_Game_Manager");
    s.run(Frames{1});
    auto* porch = s.get<HomeDoorOpen>("/Porch");
    // Entering is checked by tag, so the guard does not open the door; leaving is not, so the same
    // guard closes it further down.
    porch->onTriggerEnter(*s.get<Collider>("/Guard"));
    EXPECT_FALSE(s.param("/House", "Open"));
    porch->onTriggerEnter(*s.get<Collider>("/Walker"));
    EXPECT_TRUE(s.param("/House", "Open"));
    porch->onTriggerExit(*s.get<Collider>("/Guard"));
    EXPECT_FALSE(s.param("/House", "Open")) << "an NPC leaving closes it on the player";
}

TEST(Doors, TheCellDoorOpensInEveryLevelAndPlaysTheCutSceneInLevelFourteen) {
    for (int level : {3, 14}) {
        SCOPED_TRACE(level);
        LevelStage s(kDoors, "My_Game_Manager", level);
        auto* director = s.get<My_Game_Manager>("/Director");
        director->Player_ = s.object("/Player_");
        // Eight slots, of which only the last is filled: level 14 plays index 7, and the others
        // stay null.
        director->CutScenes = std::vector<Ref<SceneObject>>(8);
        director->CutScenes[7] = s.object("/Cut7");
        s.run(Frames{1});
        // Makes sure the controls are on before contact, so that finding them off in level 14 can
        // only come from the door.
        s.object("/Controls")->setActive(true);
        s.get<doorOpen>("/Cell/Step")->onTriggerEnter(*s.get<Collider>("/Walker"));
        EXPECT_TRUE(s.get<Animator>("/Cell")->enabled());
        EXPECT_EQ(s.active("/Cut7"), level == 14);
        // The cut scene takes the place of the player and the controls; in level 3 the door opens
        // and both stay on.
        EXPECT_EQ(s.active("/Player_"), level != 14);
        EXPECT_EQ(s.active("/Controls"), level != 14);
    }
}

}  // namespace
}  // namespace cb
