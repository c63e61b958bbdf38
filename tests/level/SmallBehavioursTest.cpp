// The small scene behaviours: the yard by level, objects that switch themselves off, stat bars
// that grow, and the rolling-ball sample.
#include <gtest/gtest.h>

#include "level/PlayerController.h"
#include "level/StatBarFiller.h"
#include "mission/My_Game_Manager.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "tests/level/LevelStage.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;

TEST(SmallBehaviours, TheYardChangesFromLevelFourteen) {
    const char* yard = R"J(
      {"name": "Ground", "components": [{"class": "MeshRenderer"}]}, {"name": "House"},
      {"name": "Yard", "components": [{"class": "Prison_Materil_CHange", "Ground_": "/Ground", "House_": "/House",
        "ori": "Red", "chang": "Blue"}]})J";
    // The two levels on either side of the change. Each needs a stage of its own, because
    // LevelStage sets the level index before it loads the scene.
    for (int level : {13, 14}) {
        LevelStage s(yard, "", level);
        s.run(Frames{1});
        EXPECT_EQ(s.get<MeshRenderer>("/Ground")->material().name, level < 14 ? "Red" : "Blue");
        EXPECT_EQ(s.active("/House"), level < 14);
    }
}

TEST(SmallBehaviours, AnObjectShownForASecondOfPlay) {
    LevelStage s(R"J({"name": "Flash", "active": false, "components": [{"class": "offme"}]})J", "");
    s.run(Frames{1});
    // Holding the object itself lets the test read its state after it has switched off.
    SceneObject& flash = *s.object("/Flash");
    flash.setActive(true);
    s.engine.time().setTimeScale(0);
    // Two seconds pass with game time stopped, twice the object's life, and must not count towards
    // it.
    s.run(Seconds{2});
    EXPECT_TRUE(flash.activeSelf()) << "game time stands still";
    s.engine.time().setTimeScale(1);
    // 0.95 s and then 0.1 s more put the checks just before and just after one second of game
    // time.
    s.run(Seconds{0.95});
    EXPECT_TRUE(flash.activeSelf());
    s.run(Seconds{0.1});
    EXPECT_FALSE(flash.activeSelf());
}

TEST(SmallBehaviours, EnableClosesTheMissionTextEachTimeItIsShown) {
    LevelStage s(R"J({"name": "Panel"}, {"name": "Closer", "active": false, "components": [{"class": "enable"}]})J",
                 "My_Game_Manager");
    // The director's scene entry sets no objective panel, so the test hands it one before the
    // first frame.
    s.get<My_Game_Manager>("/Director")->ObjectivePanel = s.object("/Panel");
    s.run(Frames{1});
    s.object("/Panel")->setActive(true);
    s.object("/Closer")->setActive(true);
    // No frame runs after the Closer is switched on, so the panel has to close within that
    // setActive call.
    EXPECT_FALSE(s.active("/Panel"));
}

TEST(SmallBehaviours, StatBarsGrowToTheirLimitsAndEmptyWhenHidden) {
    LevelStage s(R"J(
      {"name": "H", "components": [{"class": "Image", "fillAmount": 0}]},
      {"name": "S", "components": [{"class": "Image", "fillAmount": 0}]},
      {"name": "P", "components": [{"class": "Image", "fillAmount": 0}]},
      {"name": "R", "components": [{"class": "Image", "fillAmount": 0}]},
      {"name": "Specs", "components": [{"class": "SpecsFiller", "Health": "/H", "Speed": "/S", "PunchPower": "/P",
        "Running": "/R", "HealthLimit": 0.5, "SpeedLimit": 1, "PunchPowerLimit": 0.2, "RunningLimit": 0}]})J",
                 "");
    // Long enough for the bar with the highest limit, 1, to get there from 0.
    s.run(Seconds{3.5});
    // The bars that stop part of the way may end within 0.01 of their limit; those with limits of
    // 1 and 0 are checked without that margin.
    EXPECT_NEAR(s.fill("/H"), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(s.fill("/S"), 1.0f);
    EXPECT_NEAR(s.fill("/P"), 0.2f, 0.01f);
    EXPECT_FLOAT_EQ(s.fill("/R"), 0.0f);
    s.object("/Specs")->setActive(false);
    // Hiding the filler empties the bars at once, without a frame. R is left out because its limit
    // of 0 kept it empty all along.
    for (const char* bar : {"/H", "/S", "/P"}) EXPECT_FLOAT_EQ(s.fill(bar), 0.0f) << bar;
}

TEST(SmallBehaviours, TheBallCountsItsPickupsAndWinsAtTwelve) {
    std::string objects = R"J(
      {"name": "Count", "components": [{"class": "Text"}]}, {"name": "Win", "components": [{"class": "Text"}]},
      {"name": "Ball", "components": [{"class": "SphereCollider"}, {"class": "Rigidbody"},
        {"class": "PlayerController", "speed": 10, "countText": "/Count", "winText": "/Win"}]})J";
    // Thirteen pickups, one more than the win needs, stand at x = 5, 8 and so on up to 41, spaced
    // so that they do not overlap.
    for (int i = 0; i < 13; ++i)
        objects += R"J(, {"name": "Pick)J" + std::to_string(i) + R"J(", "tag": "PickUp", "position": [)J" +
                   std::to_string(5 + 3 * i) + R"J(, 0, 0],
          "components": [{"class": "BoxCollider", "isTrigger": true}, {"class": "Rotator"}]})J";
    objects += R"J(, {"name": "Spinner", "components": [{"class": "Rotator"}]})J";
    LevelStage s(objects, "");
    s.run(Frames{1});
    auto* ball = s.get<PlayerController>("/Ball");
    EXPECT_EQ(s.get<Text>("/Count")->text(), "Count: 0");
    for (int i = 0; i < 12; ++i) {
        // Calling the handler directly makes the count independent of the ball rolling and the
        // physics step.
        ball->onTriggerEnter(*s.get<Collider>("/Pick" + std::to_string(i)));
        // The index starts at 0, so 11 is the twelfth pickup; up to then the win text must stay
        // empty.
        EXPECT_EQ(s.get<Text>("/Win")->text(), i == 11 ? "YOU WIN!" : "") << i;
    }
    EXPECT_EQ(s.get<Text>("/Count")->text(), "Count: 12");
    EXPECT_FALSE(s.active("/Pick0"));
    const Quat before = s.object("/Spinner")->transform().rotation();
    s.run(Seconds{0.5});
    const Quat after = s.object("/Spinner")->transform().rotation();
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // its sign means nothing, as q and -q are the same rotation. Below 0.999 means a turn of more
    // than about 5 degrees.
    EXPECT_LT(std::fabs(before.x * after.x + before.y * after.y + before.z * after.z + before.w * after.w), 0.999f)
        << "pickups turn";
}

}  // namespace
}  // namespace cb
