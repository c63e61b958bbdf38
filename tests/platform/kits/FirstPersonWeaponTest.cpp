// The player's weapons: what a shot or a strike hands to the damage receivers, in which order,
// and how guns and melee weapons pace themselves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWeapon.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/render/Camera.h"
#include "tests/platform/kits/FpsSceneFixture.h"

namespace cb {
namespace {

using test::fpsObjects;
using test::Seconds;

// A man-sized box 8 m in front of the player, with the kit's NPC damage; and one 1.5 m in front
// for the knife.
std::string target(const char* name, float z) {
    // The box spans y = 0 to 2, so a level ray from the eye at 1.6 meets it. Its near face is half
    // a metre before z: 7.5 m away for z = 8, within the pistol's range of 50, and 1 m away for z
    // = 1.5, within the knife's 2.5.
    return std::string(R"J({"name": ")J") + name + R"J(", "position": [0, 0, )J" + std::to_string(z) + R"J(],
      "components": [{"class": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}, {"class": "NpcDamage"}]})J";
}

// One entry for each hook call, in call order. The hit is held by value and outlasts the call, but
// its attacker pointer is good only while the scene's weapon exists.
struct Received {
    std::string receiver;
    std::string struck;
    DamageHit hit;
};

struct WeaponScene : test::FpsSceneFixture {
    std::vector<Received> received;
    explicit WeaponScene(float targetZ = 8.0f)
        : FpsSceneFixture(fpsObjects({test::kFpsFloor, test::fpsPlayer(), target("Target", targetZ)})) {
        // Both hooks capture this scene by pointer, so the scene must stay where it was built for
        // as long as its engine may call them.
        hooks().weaponHit = [this](SceneObject& struck, const DamageHit& hit) {
            received.push_back({"game", struck.name(), hit});
        };
        // Records the hit first and then applies the plain rule itself, so the target still loses
        // the hit points that the first test reads back.
        hooks().npcDamageRules = [this](NpcDamage& npc, const DamageHit& hit) {
            received.push_back({"kit", npc.object().name(), hit});
            npc.applyPlainRule(hit);
        };
    }
    // Both accessors dereference the lookup unchecked, which is why each test asserts that the
    // scene loaded before using them.
    FirstPersonPlayer& player() { return *component<FirstPersonPlayer>("/Player"); }
    FirstPersonWeapon& weapon(const char* name) {
        return *component<FirstPersonWeapon>(std::string("/Player/Eye/") + name);
    }
};

TEST(FirstPersonWeapon, AShotReachesTheGameDamageThenTheKitDamageWithTheSameHit) {
    WeaponScene s;
    ASSERT_TRUE(s.loaded);
    s.run(Seconds{0.1});  // the colliders are in the world
    ASSERT_TRUE(s.player().fire());

    // The size is asserted, not just expected, because the next lines index both entries.
    ASSERT_EQ(s.received.size(), 2u);
    EXPECT_EQ(s.received[0].receiver, "game");
    EXPECT_EQ(s.received[1].receiver, "kit");
    const Vec3 eye = s.object("/Player/Eye")->transform().position();
    for (const Received& r : s.received) {
        SCOPED_TRACE(r.receiver);
        EXPECT_EQ(r.struck, "Target");
        EXPECT_FLOAT_EQ(r.hit.damage, 30.0f) << "the weapon's current damage";
        EXPECT_NEAR(r.hit.attackDir.z, 1.0f, 1e-5f) << "the direction of the shot";
        EXPECT_NEAR(r.hit.attackDir.length(), 1.0f, 1e-5f);
        EXPECT_EQ(r.hit.attackerPos, eye) << "the view camera's position";
        EXPECT_EQ(r.hit.attacker, &s.object("/Player/Eye/Pistol")->transform()) << "the weapon's own transform";
        EXPECT_TRUE(r.hit.isPlayer);
        EXPECT_FALSE(r.hit.isExplosion);
        EXPECT_EQ(r.hit.hitBody, nullptr);
        EXPECT_FLOAT_EQ(r.hit.bodyForce, 0.0f);
    }
    // One hit of 30 leaves 70: two receivers hear of the shot, but the damage is taken once.
    EXPECT_FLOAT_EQ(s.component<NpcDamage>("/Target")->hitPoints(), 70.0f);
}

TEST(FirstPersonWeapon, AGunWaitsItsIntervalAndCountsItsAmmunition) {
    WeaponScene s;
    ASSERT_TRUE(s.loaded);
    s.run(Seconds{0.1});
    FirstPersonWeapon& pistol = s.weapon("Pistol");
    pistol.setAmmo(2);
    EXPECT_TRUE(s.player().fire());
    EXPECT_FALSE(s.player().fire()) << "within the 0.25 s interval";
    // 0.3 s is past the 0.25 s interval. The same wait follows the second shot, so the last
    // refusal can only come from the empty magazine.
    s.run(Seconds{0.3});
    EXPECT_TRUE(s.player().fire());
    s.run(Seconds{0.3});
    EXPECT_FALSE(s.player().fire()) << "out of ammunition";
    EXPECT_EQ(pistol.ammo(), 0);
    EXPECT_EQ(s.received.size(), 4u) << "two hits, each to both receivers";
}

TEST(FirstPersonWeapon, AShotThatMeetsNothingReachesNobody) {
    WeaponScene s;
    ASSERT_TRUE(s.loaded);
    // Turned half round, the player shoots level along -z, away from the target and 1.6 m above
    // the floor. The shot still counts as fired, so fire() returning true does not mean that
    // something was struck.
    s.object("/Player")->transform().setEulerAngles({0, 180, 0});
    s.run(Seconds{0.1});
    EXPECT_TRUE(s.player().fire());
    EXPECT_TRUE(s.received.empty());
}

TEST(FirstPersonWeapon, AKnifeStrikesAfterItsSwingDelayAndReportsTheSwing) {
    WeaponScene s(1.5f);
    ASSERT_TRUE(s.loaded);
    ASSERT_TRUE(s.player().selectWeapon(1));
    s.run(Seconds{0.1});
    FirstPersonWeapon& knife = s.weapon("Knife");
    EXPECT_FLOAT_EQ(knife.meleeSwingDelay(), 0.3f);
    EXPECT_FALSE(knife.meleeActive());
    EXPECT_FALSE(s.object("/Player/Eye/Pistol")->activeSelf()) << "only the selected weapon is out";

    ASSERT_TRUE(s.player().fire());
    EXPECT_TRUE(knife.meleeActive());
    EXPECT_TRUE(s.received.empty()) << "the blade has not landed yet";
    // The swing is timed from fire(): 0.25 s is short of the 0.3 s delay, the next 0.1 s makes
    // 0.35 and the blow lands, and the last 0.2 s makes 0.55, past the 0.5 s interval that ends
    // the swing.
    s.run(Seconds{0.25});
    EXPECT_TRUE(s.received.empty());
    s.run(Seconds{0.1});
    ASSERT_EQ(s.received.size(), 2u);
    EXPECT_FLOAT_EQ(s.received[0].hit.damage, 5.0f);
    EXPECT_TRUE(knife.meleeActive()) << "the swing lasts its whole interval";
    s.run(Seconds{0.2});
    EXPECT_FALSE(knife.meleeActive());
}

// Two scenes reach the same refusal differently: the first loses the weapons along with the eye,
// the second keeps the pistol, which can then report the missing camera.
TEST(FirstPersonWeapon, WithoutAViewCameraNothingIsFiredAndTheLineNamesTheWeapon) {
    LogCapture log;
    WeaponScene s;
    ASSERT_TRUE(s.loaded);
    s.object("/Player/Eye")->destroy();
    s.run(Seconds{0.1});
    // The camera is gone with its object, and the weapons with it: the player has nothing left.
    EXPECT_FALSE(s.player().fire());
    EXPECT_TRUE(s.received.empty());

    // A weapon still held but with the camera's component removed.
    WeaponScene t;
    ASSERT_TRUE(t.loaded);
    // Destroys the component alone. The Eye object and the pistol under it remain, so fire() gets
    // as far as the weapon and its log line.
    t.engine.destroy(*t.component<Camera>("/Player/Eye"));
    t.run(Seconds{0.1});
    EXPECT_FALSE(t.player().fire());
    EXPECT_TRUE(log.contains("FirstPersonWeapon /Player/Eye/Pistol: the player has no view camera"));
    EXPECT_TRUE(t.received.empty());
}

}  // namespace
}  // namespace cb
