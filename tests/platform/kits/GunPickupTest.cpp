// Weapon pickups: the player walking in takes the weapon and the game hears of it; anything else
// walking in takes nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/fps/FirstPersonWeapon.h"
#include "platform/kits/fps/GunPickup.h"
#include "tests/platform/kits/FpsSceneFixture.h"

namespace cb {
namespace {

using test::fpsObjects;
using test::Seconds;

std::string pickup(int weaponIndex) {
    // The trigger's sphere reaches back to z = 2.4 and the player's capsule has a radius of 0.4,
    // so a player walking from z = 0 touches it at about z = 2.
    return R"J({"name": "Gun", "position": [0, 0.5, 3], "components": [
      {"class": "SphereCollider", "radius": 0.6, "isTrigger": true},
      {"class": "GunPickup", "weaponIndex": )J" +
           std::to_string(weaponIndex) + R"J(, "ammo": 12}]})J";
}

// The player is built with the pistol not carried, leaving the knife as the only weapon at the
// start.
struct PickupScene : test::FpsSceneFixture {
    int calls = 0;
    bool carriedWhenCalled = false;
    GunPickup* reportedPickup = nullptr;
    explicit PickupScene(int weaponIndex = 0)
        : FpsSceneFixture(fpsObjects({test::kFpsFloor, test::fpsPlayer(0.0f, false), pickup(weaponIndex)})) {
        hooks().weaponPickedUp = [this](GunPickup& p, FirstPersonPlayer& player) {
            ++calls;
            reportedPickup = &p;
            // Read inside the hook because the order matters: a check after the run could not tell
            // whether the weapon was given before or after the call.
            carriedWhenCalled = player.weapon(0)->carried();
        };
    }
    FirstPersonPlayer& player() { return *component<FirstPersonPlayer>("/Player"); }
    // Walks the player forward until the run ends.
    void walkIn(double seconds) {
        // The input is left set after the run, so any later run in the same scene would keep the
        // player walking.
        player().walker()->setMoveInput(0, 1);
        run(Seconds{seconds});
    }
};

TEST(GunPickup, ThePlayerWalkingInTakesTheWeaponThenTheGameIsTold) {
    PickupScene s;
    ASSERT_TRUE(s.loaded);
    FirstPersonWeapon& pistol = *s.player().weapon(0);
    // Starting from 3 shows that the pickup's 12 rounds are added, giving 15, and do not replace
    // what the weapon held.
    pistol.setAmmo(3);
    EXPECT_FALSE(pistol.carried());
    EXPECT_EQ(s.player().currentWeaponIndex(), 1) << "the knife, the one weapon carried at the start";

    s.walkIn(1.5);
    EXPECT_EQ(s.calls, 1);
    EXPECT_TRUE(s.carriedWhenCalled) << "picked up first, then the hook";
    EXPECT_TRUE(pistol.carried());
    EXPECT_EQ(pistol.ammo(), 15);
    EXPECT_EQ(s.player().currentWeaponIndex(), 0) << "the new weapon is in hand";
    EXPECT_EQ(s.object("/Gun"), nullptr) << "the pickup is gone";
}

TEST(GunPickup, SomethingNotTaggedPlayerTakesNothing) {
    PickupScene s;
    ASSERT_TRUE(s.loaded);
    // The tag is the only difference from the walk that succeeds, so the tag alone decides the
    // refusal.
    s.object("/Player")->setTag("Enemy");
    s.walkIn(1.5);
    EXPECT_EQ(s.calls, 0);
    EXPECT_FALSE(s.player().weapon(0)->carried());
    ASSERT_NE(s.object("/Gun"), nullptr);
    EXPECT_TRUE(s.object("/Gun")->activeSelf());
}

TEST(GunPickup, AWeaponThePlayerDoesNotHaveIsRefusedAndTheGunStays) {
    LogCapture log;
    // The player's list has weapons 0 and 1 only, so index 7 names none.
    PickupScene s(7);
    ASSERT_TRUE(s.loaded);
    s.walkIn(1.5);
    EXPECT_EQ(s.calls, 0);
    EXPECT_TRUE(log.contains("GunPickup /Gun: the player has no weapon 7"));
    EXPECT_NE(s.object("/Gun"), nullptr);
}

TEST(GunPickup, ItsDestroyTimerRemovesAGunNobodyTook) {
    PickupScene s;
    ASSERT_TRUE(s.loaded);
    // The player stands still 3 m away, so only the timer can remove the gun: it is there at 0.9 s
    // and gone by 1.1 s.
    s.component<GunPickup>("/Gun")->startDestroyTimer(1.0f);
    s.run(Seconds{0.9});
    EXPECT_NE(s.object("/Gun"), nullptr);
    s.run(Seconds{0.2});
    EXPECT_EQ(s.object("/Gun"), nullptr);
}

}  // namespace
}  // namespace cb
