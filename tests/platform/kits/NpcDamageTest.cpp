// The kit's NPC damage without the game's rules: the plain rule, the kill report, the two deaths
// and what they switch off, the corpse removal and the spawner that refills its NPCs.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/Animator.h"
#include "platform/kits/fps/CorpseCleaner.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/fps/NpcRoster.h"
#include "platform/kits/fps/NpcShooter.h"
#include "platform/kits/fps/NpcSpawnPoint.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "tests/platform/kits/FpsSceneFixture.h"

namespace cb {
namespace {

using test::fpsObjects;
using test::Seconds;

// A guard far from the player (it sees only 2 m), with a body removal, and with `limbs` ragdoll
// bodies under it.
std::string guard(int limbs, const std::string& damageFields = "") {
    // The list is left open here so that limbs can be added; the closing bracket comes with the
    // last piece of the returned string.
    std::string children = R"J([{"name": "Flash", "components": [{"class": "MeshRenderer"}]})J";
    // Each limb brings its own leading comma. They are stacked 1 m apart: limb 0 at y = 0.5, limb
    // 1 at y = 1.5.
    for (int i = 0; i < limbs; ++i)
        children +=
            R"J(, {"name": "Limb)J" + std::to_string(i) + R"J(", "position": [0, )J" + std::to_string(0.5 + i) +
            R"J(, 0], "components": [{"class": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"class": "Rigidbody"}]})J";
    // The two stay times differ on purpose, 15 on the cleaner and 2 on the damage, so a test can
    // tell which one counts. The flash is not disabled here, so a death has something to hide.
    return R"J({"name": "Guard", "position": [0, 0, 10], "components": [
      {"class": "NavMeshAgent"}, {"class": "Animator"},
      {"class": "NpcBrain", "sightRange": 2},
      {"class": "NpcShooter", "muzzleFlash": "./Flash"},
      {"class": "CorpseCleaner", "stayTime": 15},
      {"class": "NpcDamage", "hitPoints": 50, "removeBody": true, "bodyStayTime": 2)J" +
           damageFields + R"J(}],
      "children": )J" +
           children + "]}";
}

// The number of limbs picks the kind of death: with none the NPC dies the plain way, with some it
// goes ragdoll. The player stands 20 m from the guard, far beyond its 2 m sight.
struct DamageScene : test::FpsSceneFixture {
    int kills = 0;
    explicit DamageScene(int limbs)
        : FpsSceneFixture(fpsObjects({test::kFpsFloor, test::fpsPlayer(-10.0f), guard(limbs)})) {
        // The hook keeps a pointer to this scene, so the scene must not be copied or moved once
        // built.
        hooks().npcKilled = [this](NpcDamage&) { ++kills; };
    }
    NpcDamage& damage() { return *component<NpcDamage>("/Guard"); }
    // A hit as if fired from the player's head height toward +z, where the guard stands. It
    // carries the attacker and the player flag, which is how the NPC can learn of a player it does
    // not see.
    DamageHit playerShot(float amount) {
        DamageHit hit;
        hit.damage = amount;
        hit.attackDir = {0, 0, 1};
        hit.attackerPos = {0, 1.6f, -10};
        hit.attacker = &object("/Player")->transform();
        hit.isPlayer = true;
        return hit;
    }
};

TEST(NpcDamage, ThePlainRuleTurnsTheNpcOnThePlayerAndCountsOneKill) {
    DamageScene s(0);
    ASSERT_TRUE(s.loaded);
    // The brain ticks a few times first, so that not hunting is its own finding and not just its
    // starting state.
    s.run(Seconds{0.1});
    NpcBrain& brain = *s.component<NpcBrain>("/Guard");
    EXPECT_FALSE(brain.huntingPlayer()) << "the player is out of its sight";
    s.damage().applyDamage(s.playerShot(20));
    // 50 hit points less 20.
    EXPECT_FLOAT_EQ(s.damage().hitPoints(), 30);
    EXPECT_TRUE(brain.huntingPlayer());
    EXPECT_TRUE(brain.playerAttacked());
    EXPECT_TRUE(brain.damaged());
    EXPECT_EQ(s.damage().attackerPos2(), (Vec3{0, 1.6f, -10}));
    // No time is run between the hit and this check, so the two times must match exactly.
    EXPECT_DOUBLE_EQ(brain.attackedTime(), s.engine.time().time());
    EXPECT_EQ(s.kills, 0);

    // The boundary case: 30 left and 30 dealt gives exactly 0, which counts as dead.
    s.damage().applyDamage(s.playerShot(30));
    EXPECT_FLOAT_EQ(s.damage().hitPoints(), 0) << "damage equal to what is left kills";
    EXPECT_EQ(s.kills, 1);
    s.damage().applyDamage(s.playerShot(30));
    EXPECT_EQ(s.kills, 1) << "a dead NPC is not killed again";
}

TEST(NpcDamage, APlainDeathSwitchesTheNpcOffAndTheCorpseGoesAfterItsStayTime) {
    DamageScene s(0);
    ASSERT_TRUE(s.loaded);
    s.run(Seconds{0.1});
    // This reference is good only while the guard exists; the runs at the end remove it, so after
    // them the test looks the object up by path instead.
    CorpseCleaner& cleaner = *s.component<CorpseCleaner>("/Guard");
    EXPECT_FALSE(cleaner.enabled()) << "held back until the death";
    EXPECT_EQ(NpcRoster::of(s.engine).count(), 1u);

    // Everything up to the stay time is checked without running the engine, so the death must
    // switch it all inside this one call.
    s.damage().applyDamage(s.playerShot(100));
    EXPECT_TRUE(s.damage().deathPlayed());
    EXPECT_FALSE(s.damage().ragdollActive());
    EXPECT_EQ(NpcRoster::of(s.engine).count(), 0u);
    EXPECT_FALSE(s.component<NpcBrain>("/Guard")->enabled());
    EXPECT_FALSE(s.component<NavMeshAgent>("/Guard")->enabled());
    EXPECT_FALSE(s.component<NpcShooter>("/Guard")->enabled());
    EXPECT_FALSE(s.component<MeshRenderer>("/Guard/Flash")->enabled()) << "the muzzle flash is hidden";
    EXPECT_TRUE(s.component<Animator>("/Guard")->enabled()) << "a plain death keeps its animation";
    EXPECT_TRUE(cleaner.enabled());
    // The damage component's bodyStayTime of 2 has replaced the cleaner's own 15.
    EXPECT_FLOAT_EQ(cleaner.stayTime(), 2.0f);

    // The two runs bracket the 2 s stay: still there at 1.9 s, gone by 2.1 s.
    s.run(Seconds{1.9});
    EXPECT_NE(s.object("/Guard"), nullptr);
    s.run(Seconds{0.2});
    EXPECT_EQ(s.object("/Guard"), nullptr);
}

TEST(NpcDamage, ARagdollDeathLoosensEveryBodyAndStopsTheAnimation) {
    DamageScene s(2);
    ASSERT_TRUE(s.loaded);
    s.run(Seconds{0.1});
    ASSERT_EQ(s.damage().bodies().size(), 2u);
    // Kinematic bodies ignore gravity and follow their transforms, so physics does not pull the
    // limbs off a living NPC.
    for (const auto& body : s.damage().bodies()) EXPECT_TRUE(body->isKinematic()) << "animated while alive";
    // The upper limb is the one measured, since it has the most room to drop, starting at y = 1.5.
    const float limbHeight = s.object("/Guard/Limb1")->transform().position().y;

    s.damage().applyDamage(s.playerShot(60));
    EXPECT_TRUE(s.damage().ragdollActive());
    EXPECT_EQ(s.kills, 1);
    for (const auto& body : s.damage().bodies()) EXPECT_FALSE(body->isKinematic());
    EXPECT_FALSE(s.component<Animator>("/Guard")->enabled());
    // Shorter than the 2 s stay, so the limb still exists when its height is read.
    s.run(Seconds{1.0});
    EXPECT_LT(s.object("/Guard/Limb1")->transform().position().y, limbHeight - 0.3f) << "the limbs fall";
}

TEST(NpcSpawnPoint, KeepsItsNpcsAliveUpToItsCountAndRefillsAfterADeath) {
    // The scene itself holds no guard, so each NPC found later must have come from the spawner.
    const char* spawner = R"J({"name": "Spawner", "position": [8, 0, 8], "components": [
      {"class": "NpcSpawnPoint", "npcTemplate": "Guard", "maxAlive": 2, "interval": 1}]})J";
    test::FpsSceneFixture s(fpsObjects({test::kFpsFloor, test::fpsPlayer(-10.0f), spawner}), {{"Guard", guard(0)}});
    ASSERT_TRUE(s.loaded);
    NpcSpawnPoint& point = *s.component<NpcSpawnPoint>("/Spawner");
    s.run(Seconds{0.1});
    EXPECT_EQ(point.aliveCount(), 1) << "one at the start";
    // At one per second, 3 s would leave room for three more, but maxAlive stops it at two.
    s.run(Seconds{3.0});
    EXPECT_EQ(point.aliveCount(), 2);
    EXPECT_EQ(point.spawnedCount(), 2);

    std::vector<NpcBrain*> brains;
    s.engine.scene().findAll(brains, true);
    ASSERT_EQ(brains.size(), 2u);
    EXPECT_TRUE(brains[0]->spawned());
    EXPECT_EQ(brains[0]->spawner(), &point);
    NpcDamage* victim = brains[0]->object().getComponent<NpcDamage>();
    // This hit names no attacker and leaves the player flag alone; it takes 100 from 50 hit
    // points, so the NPC still dies.
    DamageHit hit;
    hit.damage = 100;
    victim->applyDamage(hit);
    EXPECT_EQ(point.aliveCount(), 1) << "the dead one is off the count at once";
    // Just over one interval, and less than the 2 s the body stays, so the refill does not wait
    // for the corpse to go.
    s.run(Seconds{1.2});
    EXPECT_EQ(point.aliveCount(), 2);
    // The total also counts the dead one: two at first and one replacement.
    EXPECT_EQ(point.spawnedCount(), 3);
}

}  // namespace
}  // namespace cb
