// The kit's NPCs: spotting the player, hunting over the navigation mesh, shooting in range,
// patrolling, and dropping a target that died.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/kits/fps/NpcRoster.h"
#include "platform/kits/fps/NpcShooter.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/MeshRenderer.h"
#include "tests/platform/kits/FpsSceneFixture.h"

namespace cb {
namespace {

using test::fpsObjects;
using test::Seconds;

// A guard 16 m from the player (at z = -8), facing it, who sees 30 m and shoots from 6 m.
std::string guard(const std::string& brainFields = "", const std::string& extra = "") {
    // The two arguments are spliced into the middle of the JSON, brainFields after the brain's
    // last field and extra after the last component, so a non-empty one must start with a comma.
    // The flash starts disabled, so seeing it enabled later can only come from a shot.
    return R"J({"name": "Guard", "position": [0, 0, 8], "rotation": [0, 180, 0], "components": [
      {"class": "NavMeshAgent", "speed": 3.5},
      {"class": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.4, "height": 2},
      {"class": "NpcBrain", "sightRange": 30, "attackRange": 6)J" +
           brainFields + R"J(},
      {"class": "NpcShooter", "damage": 10, "fireInterval": 0.5, "accuracy": 1, "muzzleFlash": "./Flash"},
      {"class": "NpcDamage"})J" +
           extra + R"J(],
      "children": [{"name": "Flash", "components": [{"class": "MeshRenderer", "enabled": false}]}]})J";
}

// The accessors look objects up by path on each call and dereference the result unchecked, so a
// test has to assert loaded before using them.
struct GuardScene : test::FpsSceneFixture {
    explicit GuardScene(const std::string& guardObject = guard())
        : FpsSceneFixture(fpsObjects({test::kFpsFloor, test::fpsPlayer(-8.0f), guardObject})) {}
    FirstPersonPlayer& player() { return *component<FirstPersonPlayer>("/Player"); }
    NpcBrain& brain() { return *component<NpcBrain>("/Guard"); }
    // Measured between the two origins: 16 m at the start, from z = -8 to z = 8.
    float gap() {
        return distance(object("/Player")->transform().position(), object("/Guard")->transform().position());
    }
};

TEST(NpcBrain, SpotsThePlayerHuntsItOverTheMeshAndShootsInRange) {
    GuardScene s;
    ASSERT_TRUE(s.loaded);
    EXPECT_EQ(NpcRoster::of(s.engine).count(), 1u);
    const float startGap = s.gap();
    // Long enough for the brain to notice the player, too short for the guard to cover the 10 m to
    // its attack range.
    s.run(Seconds{0.3});
    EXPECT_TRUE(s.brain().huntingPlayer());
    EXPECT_EQ(s.brain().targetObject(), s.object("/Player"));

    bool flashed = false;
    // The callback runs during the simulation and returns true to go on, so the run ends at the
    // first lost hit point, or after 6 s. The flash is sampled on each call because it may already
    // be hidden again by the time the run stops.
    s.run(Seconds{6.0}, [&] {
        flashed = flashed || s.component<MeshRenderer>("/Guard/Flash")->enabled();
        return s.player().hitPoints() >= 100.0f;
    });
    EXPECT_LT(s.player().hitPoints(), 100.0f) << "the guard should have shot the player";
    EXPECT_LE(s.gap(), 6.0f + 0.5f) << "it came within its attack range";
    // From 16 m the guard must have closed more than 8 m, so the damage cannot have come from a
    // shot fired where it stood.
    EXPECT_LT(s.gap(), startGap - 8.0f);
    EXPECT_TRUE(flashed) << "each shot shows the muzzle flash";
    EXPECT_GT(s.component<NavMeshAgent>("/Guard")->speed(), 3.0f) << "hunting runs";
}

TEST(NpcBrain, KeepsShootingUntilThePlayerDiesThenDropsTheTarget) {
    LogCapture log;
    GuardScene s;
    ASSERT_TRUE(s.loaded);
    int deaths = 0;
    s.hooks().playerDied = [&](FirstPersonPlayer&) { ++deaths; };
    // The 20 s are only an upper limit. Closing 10 m takes about 3 s at 3.5 m/s, and ten shots 0.5
    // s apart about 5 s more.
    s.run(Seconds{20.0}, [&] { return !s.player().dead(); });
    ASSERT_TRUE(s.player().dead());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(log.count("Player died"), 1u);
    // An exact count: an eleventh hit would mean that the guard hit a player who was already dead.
    EXPECT_EQ(s.component<NpcShooter>("/Guard")->shotsHit(), 10) << "100 hit points at 10 a shot";
    // The brain gets some ticks to notice the death before its target is checked.
    s.run(Seconds{0.5});
    EXPECT_FALSE(s.brain().huntingPlayer());
    EXPECT_EQ(s.brain().targetObject(), nullptr);
    // The count is taken once the target is dropped, then compared after 2 s, time enough for four
    // shots at the 0.5 s interval.
    const int shots = s.component<NpcShooter>("/Guard")->shotsFired();
    s.run(Seconds{2.0});
    EXPECT_EQ(s.component<NpcShooter>("/Guard")->shotsFired(), shots) << "no shots at a dead player";
}

TEST(NpcBrain, APlayerOutOfSightRangeIsLeftAloneAndTheGuardPatrols) {
    // Two objects in one string without brackets, so they slot into the scene's object list as a
    // single entry.
    const std::string points = R"J({"name": "P1", "position": [5, 0, 8]}, {"name": "P2", "position": [-5, 0, 8]})J";
    // The extra fields repeat sightRange, and the test relies on the later 5 replacing the earlier
    // 30; with 30 the player at 16 m would be spotted.
    test::FpsSceneFixture s(fpsObjects({test::kFpsFloor, test::fpsPlayer(-8.0f), points,
                                        guard(R"J(, "sightRange": 5, "patrolPoints": ["/P1", "/P2"])J")}));
    ASSERT_TRUE(s.loaded);
    NpcBrain& brain = *s.component<NpcBrain>("/Guard");
    bool visitedFirst = false;
    // The run stops early once the guard has been near P1 and stands near P2 with the index still
    // at 1. That is 5 m and then 10 m of walking within the 8 s. Stopping there matters, as the
    // index may move on once P2 is reached.
    s.run(Seconds{8.0}, [&] {
        const Vec3 at = s.object("/Guard")->transform().position();
        visitedFirst = visitedFirst || distance(at, Vec3{5, 0, 8}) < 0.6f;
        return !(visitedFirst && brain.patrolIndex() == 1 && distance(at, Vec3{-5, 0, 8}) < 0.6f);
    });
    EXPECT_TRUE(visitedFirst);
    EXPECT_EQ(brain.patrolIndex(), 1) << "on to the second point after the first";
    EXPECT_FALSE(brain.huntingPlayer());
    EXPECT_FLOAT_EQ(s.component<FirstPersonPlayer>("/Player")->hitPoints(), 100.0f);
}

TEST(NpcBrain, AWallBetweenThemHidesThePlayer) {
    // The wall fills z from -0.5 to 0.5 and is 30 m wide and 3 m high, right across the line
    // between the two. The player is 16 m away, inside the 30 m sight range, so only the wall can
    // hide it.
    const char* wall = R"J({"name": "Wall", "position": [0, 1.5, 0],
      "components": [{"class": "BoxCollider", "size": [30, 3, 1]}]})J";
    test::FpsSceneFixture s(fpsObjects({test::kFpsFloor, wall, test::fpsPlayer(-8.0f), guard()}));
    ASSERT_TRUE(s.loaded);
    // More than three times the 0.3 s in which the same guard spots the player on open ground.
    s.run(Seconds{1.0});
    EXPECT_FALSE(s.component<NpcBrain>("/Guard")->huntingPlayer());
}

TEST(NpcBrain, WithoutAnAgentItSaysSoOnceAndDoesNothing) {
    LogCapture log;
    test::FpsSceneFixture s(fpsObjects({test::kFpsFloor, test::fpsPlayer(-8.0f), R"J({"name": "Statue",
      "position": [0, 0, 0], "components": [{"class": "NpcBrain"}, {"class": "NpcShooter", "accuracy": 1}]})J"}));
    ASSERT_TRUE(s.loaded);
    s.run(Seconds{1.0});
    // One line after a whole second of ticks shows that the complaint is not repeated each tick.
    EXPECT_EQ(log.count("NpcBrain /Statue: no NavMeshAgent"), 1u);
    EXPECT_FALSE(s.component<NpcBrain>("/Statue")->huntingPlayer());
    EXPECT_FLOAT_EQ(s.component<FirstPersonPlayer>("/Player")->hitPoints(), 100.0f);
}

// Being behind needs both the right side and a short distance: z = 10 is 2 m at the guard's back,
// z = 6 is 2 m in front of it, and z = 14 is at its back but 6 m off.
TEST(NpcBrain, ReadsThePlayerBehindItOnlyWhenCloseAndAtItsBack) {
    GuardScene s;
    ASSERT_TRUE(s.loaded);
    NpcBrain& brain = s.brain();
    brain.setEnabled(false);  // keep it still; the flag is read by the tick of an enabled brain
    struct Case {
        Vec3 player;
        bool behind;
    };
    // The guard at (0, 0, 8) faces -z.
    for (const Case& c : {Case{{0, 0, 10}, true}, Case{{0, 0, 6}, false}, Case{{0, 0, 14}, false}}) {
        s.object("/Player")->transform().setPosition(c.player);
        brain.setEnabled(true);
        // One step of a sixtieth of a second lets the brain refresh the flag for the new position.
        s.run(Seconds{1.0 / 60.0});
        // Switched off again before the check, so that the guard does not turn or walk off and
        // spoil the next case; the flag keeps what the last tick gave it.
        brain.setEnabled(false);
        EXPECT_EQ(brain.playerIsBehind(), c.behind) << "player at z = " << c.player.z;
    }
}

}  // namespace
}  // namespace cb
