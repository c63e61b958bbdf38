// The kits' hooks belong to one engine: two engines in one process (as tests and a window beside
// a scripted run make them) each reach only the game that filled their own.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/vehicle/MapDrag.h"
#include "platform/kits/vehicle/VehicleHooks.h"
#include "platform/render/Camera.h"
#include "tests/platform/kits/FpsSceneFixture.h"
#include "tests/platform/kits/KitScene.h"

namespace cb {
namespace {

using test::fpsObjects;
using test::FpsSceneFixture;

// Both scenes are alive at the same time, so a hook table shared across the process would show up
// here. The second player dies first, while only the first engine's hook is filled, and then the
// first player dies to show that the hook does fire.
TEST(KitHooks, EachEngineReportsADeathOnlyToItsOwnHook) {
    LogCapture log;
    FpsSceneFixture first(fpsObjects({test::kFpsFloor, test::fpsPlayer()}));
    FpsSceneFixture second(fpsObjects({test::kFpsFloor, test::fpsPlayer()}));
    ASSERT_TRUE(first.loaded && second.loaded);
    std::vector<FirstPersonPlayer*> firstDeaths;
    first.hooks().playerDied = [&](FirstPersonPlayer& p) { firstDeaths.push_back(&p); };
    EXPECT_FALSE(second.hooks().playerDied) << "filling one engine's hooks leaves the other's empty";

    // A single call of 200 kills outright, since the player starts with 100 hit points.
    second.component<FirstPersonPlayer>("/Player")->applyDamage(200, nullptr, false);
    EXPECT_TRUE(firstDeaths.empty()) << "the second engine's death never reaches the first's game";
    // The log line proves that the second player really died; without it an empty list would also
    // pass if the damage had done nothing.
    EXPECT_EQ(log.count("Player died"), 1u);

    FirstPersonPlayer* mine = first.component<FirstPersonPlayer>("/Player");
    mine->applyDamage(200, nullptr, false);
    ASSERT_EQ(firstDeaths.size(), 1u);
    // Both scenes have an object at /Player, so only the address tells which engine's player was
    // reported.
    EXPECT_EQ(firstDeaths[0], mine);
}

TEST(KitHooks, HooksOutliveSceneLoadsAndGoWithTheirEngine) {
    // The counter sits outside the block because it is checked again after the first engine is
    // gone.
    int deaths = 0;
    {
        FpsSceneFixture s(fpsObjects({test::kFpsFloor, test::fpsPlayer()}));
        ASSERT_TRUE(s.loaded);
        s.hooks().playerDied = [&](FirstPersonPlayer&) { ++deaths; };
        ASSERT_TRUE(s.engine.scenes().loadNow("Level"));
        // The player is looked up after the load, so the damage goes to the one in the reloaded
        // scene.
        s.component<FirstPersonPlayer>("/Player")->applyDamage(200, nullptr, false);
        EXPECT_EQ(deaths, 1) << "a reload keeps what the game filled in";
    }
    FpsSceneFixture fresh(fpsObjects({test::kFpsFloor, test::fpsPlayer()}));
    ASSERT_TRUE(fresh.loaded);
    EXPECT_FALSE(fresh.hooks().playerDied) << "a new engine starts with none";
    fresh.component<FirstPersonPlayer>("/Player")->applyDamage(200, nullptr, false);
    EXPECT_EQ(deaths, 1);
}

// MapDrag starts disabled because it centres when it is switched on, which has to wait until the
// hooks are filled.
const char* kMap = R"J([
  {"name": "Icon", "position": [120, 5, -40]},
  {"name": "OtherIcon", "position": [-60, 5, 30]},
  {"name": "BigMapCam", "position": [0, 300, 0], "rotation": [90, 0, 0],
   "components": [{"class": "Camera", "orthographic": true, "orthographicSize": -540}]},
  {"name": "MapPlane", "components": [{"class": "MapDrag", "enabled": false, "bigMapView": "/BigMapCam"}]}])J";

TEST(KitHooks, EachBigMapCentresOnTheIconItsOwnEngineGives) {
    LogCapture log;
    test::KitScene first(kMap);
    test::KitScene second(kMap);
    ASSERT_TRUE(first.loaded && second.loaded);
    SceneObject* firstIcon = first.object("/Icon");
    VehicleHooks::of(first.engine).playerIcon = [firstIcon](MapDrag&) { return firstIcon; };
    SceneObject* secondIcon = second.object("/OtherIcon");
    VehicleHooks::of(second.engine).playerIcon = [secondIcon](MapDrag&) { return secondIcon; };

    // Both hooks are filled before either map is switched on. If they shared one slot, the first
    // map would land on the second's icon at (-60, 30).
    first.component<MapDrag>("/MapPlane")->setEnabled(true);
    second.component<MapDrag>("/MapPlane")->setEnabled(true);
    // Only x and z come from the icon; the camera keeps its own height of 300 rather than taking
    // the icon's 5.
    EXPECT_EQ(first.object("/BigMapCam")->transform().position(), (Vec3{120, 300, -40}));
    EXPECT_EQ(second.object("/BigMapCam")->transform().position(), (Vec3{-60, 300, 30}));
}

}  // namespace
}  // namespace cb
