// Armed characters hurt by the player's weapons: turning on the attacker, backstabs and slow
// motion, the death that runs once, the ragdoll switch-over over two frames and the push.
#include <gtest/gtest.h>

#include "combat/AICharacterDamage.h"
#include "combat/CombatHooks.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "tests/platform/kits/FpsSceneFixture.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;

// A gunman far from the player (it sees 2 m) with `limbs` ragdoll bodies, a gun in hand and a
// counter that its death event raises.
std::string gunman(int limbs, const std::string& fields = "") {
    // Starts the children array and leaves it open; the limbs are appended below and the closing
    // bracket comes with the return. `fields` goes inside the AICharacterDamage object after its
    // last entry, so it must begin with a comma.
    std::string children =
        R"J([{"name": "Gun", "position": [0.3, 1.2, 0.2]}, {"name": "Deaths", "components": [{"class": "Text"}]})J";
    // Each limb brings its own leading comma. Limbs stand one metre apart in height, at 0.5, 1.5
    // and 2.5 for three of them.
    for (int i = 0; i < limbs; ++i)
        children +=
            R"J(, {"name": "Limb)J" + std::to_string(i) + R"J(", "position": [0, )J" + std::to_string(0.5 + i) +
            R"J(, 0], "components": [{"class": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"class": "Rigidbody"}]})J";
    return R"J({"name": "Gunman", "position": [0, 0, 10], "components": [
      {"class": "NavMeshAgent"}, {"class": "Animator"}, {"class": "NpcBrain", "sightRange": 2},
      {"class": "AICharacterDamage", "gunObj": "./Gun", "gunItem": "DroppedGun",
       "onDie": ["./Deaths:Text.setText(\"dead\")"])J" +
           fields + R"J(}],
      "children": )J" +
           children + "]}";
}

// The player stands at z = -10 and the gunman at z = 10, so 20 m lie between them against a sight
// of 2 m. What the brain does about the player therefore comes from the hits, not from seeing
// anybody.
struct Shooting : test::FpsSceneFixture {
    explicit Shooting(int limbs, const std::string& fields = "")
        : FpsSceneFixture(test::fpsObjects({test::kFpsFloor, test::fpsPlayer(-10.0f), gunman(limbs, fields)}),
                          {{"DroppedGun", R"J({"name": "Dropped Gun"})J"}}) {}
    AICharacterDamage& damage() { return *component<AICharacterDamage>("/Gunman"); }
    NpcBrain& brain() { return *component<NpcBrain>("/Gunman"); }
    // Calls ApplyDamage directly, with no weapon and no ray, so the amount is exact and takes
    // effect before any frame runs. The vector +z points from the player to the gunman. `body` is
    // the struck limb, null when no limb is meant.
    void shoot(float amount, bool explosion = false, Rigidbody* body = nullptr) {
        damage().ApplyDamage(amount, {0, 0, 1}, {0, 1.6f, -10}, &object("/Player")->transform(), true, explosion, body,
                             0);
    }
    LogCapture log;
    bool died() { return component<Text>("/Gunman/Deaths")->text() == "dead"; }
};

// Three hits of 30 meet 100, 70 and 40 hit points. The ratio is taken before the hit is
// subtracted, so the second one, which leaves 40, still does not provoke; the third does and
// leaves 10.
TEST(AIDamage, TheCharacterTurnsOnThePlayerOnlyOnceBelowTheThresholdBeforeTheHit) {
    Shooting s(0);
    ASSERT_TRUE(s.loaded);
    s.run(Seconds{0.1});
    s.shoot(30);
    EXPECT_FALSE(s.brain().damaged()) << "ratio 1.0 before the hit";
    s.shoot(30);
    EXPECT_FALSE(s.brain().damaged()) << "ratio 0.7";
    s.shoot(30);
    EXPECT_TRUE(s.brain().damaged()) << "ratio 0.4";
    EXPECT_TRUE(s.brain().playerAttacked());
    EXPECT_EQ(s.brain().targetObject(), s.object("/Player"));
    EXPECT_FLOAT_EQ(s.damage().hitPoints, 10);
}

TEST(AIDamage, DamageEqualToWhatIsLeftKillsAndADeadCharacterIgnoresHits) {
    Shooting s(0);
    s.run(Seconds{0.1});
    s.shoot(100);
    EXPECT_FLOAT_EQ(s.damage().hitPoints, 0);
    EXPECT_TRUE(s.died());
    // Wiping the text lets a second run of the death event show: it would write "dead" again.
    s.component<Text>("/Gunman/Deaths")->setText("");
    s.shoot(10);
    EXPECT_FALSE(s.died()) << "the death runs once";
    EXPECT_FLOAT_EQ(s.damage().hitPoints, 0);
}

TEST(AIDamage, AStrikeFromBehindWhileTheKnifeSwingsIsABackstabWithSlowMotion) {
    Shooting s(0);
    s.run(Seconds{0.1});
    s.component<FirstPersonPlayer>("/Player")->selectWeapon(1);  // the knife: a swing delay
    // Set by hand after the frames have run and followed at once by the shot, so no update of the
    // brain comes between.
    s.brain().setPlayerIsBehind(true);
    s.shoot(5);
    // A hit of 5 takes 160 here, from 100 to -60: a backstab is far stronger than the amount
    // passed in, and hit points are not held at zero.
    EXPECT_FLOAT_EQ(s.damage().hitPoints, -60);
    EXPECT_TRUE(s.died());
    EXPECT_LT(s.engine.time().timeScale(), 1.0f) << "the backstab slow motion";
}

TEST(AIDamage, DeathSlowMotionFollowsItsChance) {
    // At 0 and 1 the outcome does not depend on the random draw, so the test can be exact about
    // both ends.
    for (float chance : {0.0f, 1.0f}) {
        Shooting s(0, R"(, "sloMoDeathChance": )" + std::to_string(chance));
        s.run(Seconds{0.1});
        s.shoot(200);
        EXPECT_EQ(s.engine.time().timeScale() < 1.0f, chance == 1.0f) << chance;
    }
}

TEST(AIDamage, TheRagdollSwitchesOverTwoFramesAndDropsTheGun) {
    Shooting s(3);
    s.run(Seconds{0.05});
    auto& d = s.damage();
    ASSERT_EQ(d.bodies.size(), 3u);
    // Mind the sense of the two flags: `ragdollState` is true while the bodies are still kinematic
    // and turns false once physics has them, whereas `ragdollActive` becomes true at death.
    EXPECT_TRUE(d.ragdollState);
    for (auto& b : d.bodies) EXPECT_TRUE(b->isKinematic());
    EXPECT_TRUE(s.object("/Gunman/Gun")->activeSelf());
    // The death itself only raises `ragdollActive` and switches the brain off. Bodies and gun are
    // handled in the following frame, which is why the checks are made on both sides of the single
    // frame below.
    s.shoot(200);
    EXPECT_TRUE(d.ragdollActive);
    EXPECT_TRUE(d.ragdollState) << "the switch waits for the next frame";
    EXPECT_FALSE(s.brain().enabled());
    for (auto& b : d.bodies) EXPECT_TRUE(b->isKinematic());
    s.run(Frames{1});
    EXPECT_FALSE(d.ragdollState);
    for (auto& b : d.bodies) EXPECT_FALSE(b->isKinematic());
    EXPECT_FALSE(s.object("/Gunman/Gun")->activeSelf());
    ASSERT_NE(d.gunInst.get(), nullptr);
    // The gun hangs 0.2 m ahead of a gunman at z = 10, hence 10.2, and the dropped one appears
    // 0.45 m further on, at 10.65.
    EXPECT_NEAR(d.gunInst->transform().position().z, 10.2f + 0.45f, 0.05f) << "0.45 m along the character's forward";
}

TEST(AIDamage, AnExplosionPushesEveryBodyOutwardAndABulletPushesNothingWithoutABody) {
    Shooting blast(3);
    blast.run(Seconds{0.05});
    // The frames after the shot are needed because the bodies are kinematic until the switch and
    // cannot be pushed before it.
    blast.shoot(200, true);
    blast.run(Seconds{0.1});
    for (auto& b : blast.damage().bodies) EXPECT_GT(b->velocity().z, 0.5f) << "away from the blast behind it";

    Shooting bullet(3);
    bullet.run(Seconds{0.05});
    bullet.shoot(200);
    bullet.run(Seconds{0.03});
    // The limit is not zero, since bodies that have just been let go may drift a little on their
    // own.
    for (auto& b : bullet.damage().bodies) EXPECT_LT(std::fabs(b->velocity().z), 0.2f);
}

TEST(AIDamage, ACharacterWithoutARagdollGoesLimpThroughItsOwnController) {
    // With a single limb `ragdollActive` stays false, while the three limbs used above switch it
    // on. The logged message shows that the other way of falling was tried.
    Shooting s(1);
    s.run(Seconds{0.05});
    s.shoot(200);
    EXPECT_FALSE(s.damage().ragdollActive);
    EXPECT_TRUE(s.log.contains("found no character controller")) << "none in this scene";
}

// A man-sized guard 8 m in front of the player, in the pistol's line (30 damage a shot).
const char* kGuardAhead = R"J({"name": "Guard", "position": [0, 0, 8], "components": [
  {"class": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}, {"class": "AICharacterDamage"}]})J";

TEST(AIDamage, APlayersShotReachesTheCharacterThroughItsOwnEnginesHook) {
    LogCapture log;
    // Two identical scenes live side by side in one process and only the first gets the hooks.
    // That the second guard stays unhurt shows the hooks belong to an engine and are not shared
    // between engines.
    test::FpsSceneFixture game(test::fpsObjects({test::kFpsFloor, test::fpsPlayer(), kGuardAhead}));
    test::FpsSceneFixture bare(test::fpsObjects({test::kFpsFloor, test::fpsPlayer(), kGuardAhead}));
    ASSERT_TRUE(game.loaded && bare.loaded);
    provideCombatHooks(game.engine);
    game.run(Seconds{0.1});  // the colliders are in the world
    bare.run(Seconds{0.1});

    ASSERT_TRUE(game.component<FirstPersonPlayer>("/Player")->fire());
    // One pistol shot of 30 from the 100 the guard starts with.
    EXPECT_FLOAT_EQ(game.component<AICharacterDamage>("/Guard")->hitPoints, 70);
    ASSERT_TRUE(bare.component<FirstPersonPlayer>("/Player")->fire());
    EXPECT_FLOAT_EQ(bare.component<AICharacterDamage>("/Guard")->hitPoints, 100)
        << "an engine whose game filled no hooks keeps the kit to itself";
}

}  // namespace
}  // namespace cb
