// The first-person player: hit points, the two kinds of death and what each reports, walking,
// and the slow-motion moment with the time scale it must put back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "tests/platform/kits/FpsSceneFixture.h"

namespace cb {
namespace {

using test::fpsObjects;
using test::FpsSceneFixture;
using test::Frames;
using test::Seconds;

struct PlayerScene : FpsSceneFixture {
    int deaths = 0;
    FirstPersonPlayer* reported = nullptr;
    PlayerScene() : FpsSceneFixture(fpsObjects({test::kFpsFloor, test::fpsPlayer()})) {
        hooks().playerDied = [this](FirstPersonPlayer& p) {
            ++deaths;
            reported = &p;
        };
    }
    FirstPersonPlayer& player() { return *component<FirstPersonPlayer>("/Player"); }
};

struct DamageCase {
    const char* name;
    std::vector<float> hits;
    float hitPoints;
    bool dead;
};

class PlayerDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PlayerDamage, LosesHitPointsAndDiesOnceAtZeroReportingTheDeath) {
    const DamageCase& c = GetParam();
    LogCapture log;
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    for (float amount : c.hits) s.player().applyDamage(amount, nullptr, false);
    EXPECT_FLOAT_EQ(s.player().hitPoints(), c.hitPoints);
    EXPECT_EQ(s.player().dead(), c.dead);
    EXPECT_EQ(log.count("Player died"), c.dead ? 1u : 0u);
    EXPECT_EQ(s.deaths, c.dead ? 1 : 0);
    if (c.dead) {
        EXPECT_EQ(s.reported, &s.player());
        EXPECT_FALSE(s.player().walker()->enabled()) << "a dead player stops walking";
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerDamage,
    ::testing::Values(DamageCase{"OneShot", {30}, 70, false},
                      // Four contacts of a fighter's fist, 25 each, are exactly the player's 100.
                      DamageCase{"FourFistContacts", {25, 25, 25, 25}, 0, true}, DamageCase{"Overkill", {150}, 0, true},
                      DamageCase{"HitsAfterDeathChangeNothing", {100, 10, 10}, 0, true},
                      DamageCase{
                          "NonsenseAmountsIgnored", {0, -5, kNaN, std::numeric_limits<float>::infinity()}, 100, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FirstPersonPlayer, RemembersWhereAHitCameFromAndWhetherItWasMelee) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    SceneObject* floor = s.object("/Floor");
    s.player().applyDamage(10, &floor->transform(), true);
    EXPECT_EQ(s.player().lastAttackerPosition(), floor->transform().position());
    EXPECT_TRUE(s.player().lastHitWasMelee());
}

TEST(FirstPersonPlayer, DrowningKillsWithoutTheDeathLineOrTheHook) {
    LogCapture log;
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    s.player().drown();
    EXPECT_TRUE(s.player().dead());
    EXPECT_FLOAT_EQ(s.player().hitPoints(), 0);
    EXPECT_FALSE(log.contains("Player died"));
    EXPECT_TRUE(log.contains("Player drowned"));
    EXPECT_EQ(s.deaths, 0);
    s.player().applyDamage(50, nullptr, false);
    EXPECT_EQ(s.deaths, 0) << "a drowned player cannot die again";
}

TEST(FirstPersonPlayer, TheBindableDamageOperationHurtsLikeAContact) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    const ClassInfo* info = ClassInfo::find("FirstPersonPlayer");
    ASSERT_NE(info, nullptr);
    const OpInfo* damage = info->op("damage");
    ASSERT_NE(damage, nullptr);
    damage->call(s.player(), Arg{25.0f});
    EXPECT_FLOAT_EQ(s.player().hitPoints(), 75);
}

TEST(FirstPersonWalker, WalksForwardOnTheFloorAndFollowsATeleport) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    FirstPersonWalker& walker = *s.player().walker();
    s.run(Seconds{0.5});
    EXPECT_TRUE(walker.grounded());
    const Vec3 start = s.player().transform().position();
    EXPECT_NEAR(start.y, 0.0f, 0.05f);

    walker.setMoveInput(0, 1);
    s.run(Seconds{1.0});
    const Vec3 walked = s.player().transform().position();
    EXPECT_NEAR(walked.z - start.z, walker.walkSpeed(), 0.3f) << "about one second of walking along +z";
    EXPECT_NEAR(walked.x, start.x, 0.01f);

    // A level start marker moves the player: the walker goes on from there, not from where it was.
    walker.setMoveInput(0, 0);
    s.player().transform().setPosition({5, 0, -5});
    s.run(Seconds{0.2});
    EXPECT_NEAR(s.player().transform().position().x, 5.0f, 0.01f);
    EXPECT_NEAR(s.player().transform().position().z, -5.0f, 0.01f);
}

TEST(FirstPersonWalker, WithoutItsCapsuleItSaysSoOnceAndStandsStill) {
    LogCapture log;
    FpsSceneFixture s(fpsObjects({test::kFpsFloor, R"J({"name": "Ghost", "position": [1, 0, 1],
        "components": [{"class": "FirstPersonWalker"}]})J"}));
    ASSERT_TRUE(s.loaded);
    s.engine.input().setKey(KeyCode::W, true);
    s.run(Seconds{0.5});
    EXPECT_EQ(log.count("FirstPersonWalker /Ghost: needs a CapsuleCollider"), 1u);
    EXPECT_EQ(s.object("/Ghost")->transform().position(), (Vec3{1, 0, 1}));
}

// ---- walking with the on-screen stick ------------------------------------------------------------

// The player on the floor with a stick on a canvas feeding its walker: a 320-unit square in the
// bottom left corner, its rim 160 units from the middle, the stick's own dead zone of 0.1.
struct StickScene : FpsSceneFixture {
    StickScene()
        : FpsSceneFixture(fpsObjects({test::kFpsFloor, withStick(test::fpsPlayer()),
                                      R"J({"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
          {"name": "Stick", "components": [
            {"class": "WidgetRect", "anchor": "bottom left", "position": [80, -80], "size": [320, 320]},
            {"class": "OnScreenJoystick", "range": 160}]}]})J"})) {}
    static std::string withStick(std::string player) {
        const std::string plain = R"J({"class": "FirstPersonWalker", "view": "./Eye"})J";
        return player.replace(player.find(plain), plain.size(),
                              R"J({"class": "FirstPersonWalker", "view": "./Eye", "joystick": "/Canvas/Stick"})J");
    }
    FirstPersonPlayer& player() { return *component<FirstPersonPlayer>("/Player"); }
    OnScreenJoystick& stick() { return *component<OnScreenJoystick>("/Canvas/Stick"); }
    Vec3 at() { return player().transform().position(); }
    // Where the player is after `seconds` more, from where it stood.
    Vec3 walked(double seconds) {
        const Vec3 from = at();
        run(Seconds{seconds});
        return at() - from;
    }
};

struct StickCase {
    const char* name;
    float dx, dy;           // the touch, units from the stick's middle, y up
    float strafe, forward;  // metres per second expected, as shares of the walk speed
};

class WalkerStick : public ::testing::TestWithParam<StickCase> {};

TEST_P(WalkerStick, WalksAsFarAsTheStickIsDeflectedAfterItsDeadZoneAndRimAndStopsWhenLetGo) {
    const StickCase& c = GetParam();
    StickScene s;
    ASSERT_TRUE(s.loaded);
    const float speed = s.player().walker()->walkSpeed();
    s.run(Seconds{0.5});  // settle on the floor

    s.stick().press(c.dx, c.dy);
    s.run(Frames{1});  // the first step
    const Vec3 moved = s.walked(1.0);
    EXPECT_NEAR(moved.x, c.strafe * speed, 0.1f);
    EXPECT_NEAR(moved.z, c.forward * speed, 0.1f);

    s.stick().release();
    s.run(Frames{1});
    const Vec3 after = s.walked(0.5);
    EXPECT_NEAR(after.x, 0.0f, 1e-3f) << "let go, the player stands";
    EXPECT_NEAR(after.z, 0.0f, 1e-3f);
}

// Walking along +z, the player's right is +x. Each axis has the dead zone of 16 units; past it the
// reading grows from 0 at the dead zone to 1 at the rim, so the rim's diagonal reads
// (0.7071 - 0.1) / 0.9 on each axis.
INSTANTIATE_TEST_SUITE_P(Touches, WalkerStick,
                         ::testing::Values(StickCase{"FullForward", 0, 160, 0, 1},
                                           StickCase{"BeyondTheRimIsStillFull", 0, 900, 0, 1},
                                           StickCase{"HalfwayPastTheDeadZone", 0, 88, 0, 0.5f},
                                           StickCase{"Back", 0, -160, 0, -1}, StickCase{"Right", 160, 0, 1, 0},
                                           StickCase{"InsideTheDeadZone", 12, 12, 0, 0},
                                           StickCase{"DiagonalAtTheRim", 500, 500, 0.6746f, 0.6746f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FirstPersonWalker, KeysAndTheStickTogetherWalkNoFasterThanFullSpeed) {
    StickScene s;
    ASSERT_TRUE(s.loaded);
    const float speed = s.player().walker()->walkSpeed();
    s.run(Seconds{0.5});
    s.stick().press(0, 160);
    s.engine.input().setKey(KeyCode::W, true);
    s.run(Frames{1});
    Vec3 moved = s.walked(1.0);
    EXPECT_NEAR(moved.z, speed, 0.1f) << "stick and \"w\" both forward: full speed, not twice it";

    // Stick forward and "d": a diagonal, still at full speed.
    s.engine.input().setKey(KeyCode::W, false);
    s.engine.input().setKey(KeyCode::D, true);
    s.run(Frames{1});
    moved = s.walked(1.0);
    EXPECT_NEAR(std::sqrt(moved.x * moved.x + moved.z * moved.z), speed, 0.1f);
    EXPECT_GT(moved.x, 1.0f);

    // A stick held back against "w" cancels out; the keys still walk with the stick let go.
    s.engine.input().setKey(KeyCode::D, false);
    s.engine.input().setKey(KeyCode::W, true);
    s.stick().press(0, -160);
    s.run(Frames{1});
    moved = s.walked(0.5);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
    s.stick().release();
    s.run(Frames{1});
    moved = s.walked(1.0);
    EXPECT_NEAR(moved.z, speed, 0.1f);
}

TEST(FirstPersonWalker, ADragOnTheStickWalksAndAHiddenStickDoesNot) {
    StickScene s;
    ASSERT_TRUE(s.loaded);
    const float speed = s.player().walker()->walkSpeed();
    s.run(Seconds{0.5});
    Input& input = s.engine.input();
    // The stick's middle is at (240, 840) on the canvas; up the screen is forward.
    input.pointerPress({240, 840});
    input.pointerMove({240, 840 - 200});
    s.run(Frames{2});
    Vec3 moved = s.walked(1.0);
    EXPECT_NEAR(moved.z, speed, 0.1f);
    input.pointerRelease({240, 640});
    s.run(Frames{2});
    moved = s.walked(0.5);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);

    // Held forward, then the controls are hidden (a cut scene): the player stops.
    s.stick().press(0, 160);
    s.object("/Canvas")->setActive(false);
    s.run(Frames{1});
    moved = s.walked(0.5);
    EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
}

// ---- slow motion -----------------------------------------------------------------------------

TEST(FirstPersonPlayer, SlowMotionLastsItsRealTimeThenPutsTheTimeScaleBack) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    Time& time = s.engine.time();
    s.player().startSlowMotion(0.9f);
    EXPECT_FLOAT_EQ(time.timeScale(), 0.35f);
    EXPECT_TRUE(s.player().slowMotionActive());
    const double began = time.realTime();
    const double lasted = s.run(Seconds{3.0}, [&] { return time.timeScale() != 1.0f; });
    EXPECT_NEAR(time.realTime() - began, 0.9, 1.0 / 60.0 + 1e-9) << "real time, not slowed game time";
    EXPECT_LT(lasted, 1.0);
    EXPECT_FLOAT_EQ(time.timeScale(), 1.0f);
    EXPECT_FALSE(s.player().slowMotionActive());
}

TEST(FirstPersonPlayer, ASecondSlowMotionStartsTheWaitAgainAndStillRestoresTheFirstScale) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    Time& time = s.engine.time();
    time.setTimeScale(0.8f);  // whatever the level was running at
    s.player().startSlowMotion(0.5f);
    s.run(Seconds{0.4});
    s.player().startSlowMotion(0.5f);
    s.run(Seconds{0.4});
    EXPECT_FLOAT_EQ(time.timeScale(), 0.35f) << "0.8 s after the first start, 0.4 s after the second";
    s.run(Seconds{0.2});
    EXPECT_FLOAT_EQ(time.timeScale(), 0.8f);
}

TEST(FirstPersonPlayer, APauseDuringSlowMotionIsKept) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    Time& time = s.engine.time();
    s.player().startSlowMotion(0.5f);
    s.run(Seconds{0.2});
    time.setTimeScale(0.0f);  // the fail panel
    s.run(Seconds{1.0});
    EXPECT_FLOAT_EQ(time.timeScale(), 0.0f);
    EXPECT_FALSE(s.player().slowMotionActive());
    s.player().startSlowMotion(0.5f);
    EXPECT_FLOAT_EQ(time.timeScale(), 0.0f) << "no slow motion while paused";
}

TEST(FirstPersonPlayer, DeactivatingThePlayerEndsSlowMotionAtOnce) {
    PlayerScene s;
    ASSERT_TRUE(s.loaded);
    s.player().startSlowMotion(5.0f);
    s.object("/Player")->setActive(false);
    EXPECT_FLOAT_EQ(s.engine.time().timeScale(), 1.0f);
    s.run(Seconds{0.2});
    EXPECT_FLOAT_EQ(s.engine.time().timeScale(), 1.0f);
}

}  // namespace
}  // namespace cb
