// The vehicle manager's two cameras: switching between them, the vehicle camera's views and
// their cycling, and the record's camera view setting handed over.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/DrivingControls.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/render/Camera.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

std::string cameraScene() {
    return std::string("[") + kKitFloor + "," + kitCar("Car", 10, 20) + R"J(,
      {"name": "Player", "position": [0, 0, 0]},
      {"name": "Controls", "components": [{"class": "DrivingControls", "controlMode": 2}]},
      {"name": "Manager", "components": [{"class": "VehicleManager", "playerCamera": "/PlayerCam",
                                          "vehicleCamera": "/VehicleCam"}]},
      {"name": "PlayerCam", "components": [{"class": "Camera"}, {"class": "PlayerCamera", "target": "/Player"}]},
      {"name": "VehicleCam", "components": [{"class": "Camera"}, {"class": "VehicleCamera"}]}])J";
}

// The order of the members matters: the scene must exist before the manager's instance is asked
// for, and the cameras come from the manager. The null checks let a missing manager show up as a
// failed expectation in the constructor instead of a crash while the members are initialised.
struct Cameras {
    KitScene scene{cameraScene()};
    VehicleManager* manager = VehicleManager::instance();
    VehicleCamera* vehicle = manager ? manager->vehicleCamera() : nullptr;
    PlayerCamera* player = manager ? manager->playerCamera() : nullptr;
    CarRecord* record = scene.component<CarRecord>("/Car");
    Cameras() {
        EXPECT_TRUE(manager && vehicle && player && record);
        scene.run(Seconds{0.1});
    }
    // This works for both camera components because each shares its scene object with a Camera.
    Camera* cameraOf(Component* c) { return c->getComponent<Camera>(); }
    // What a driver sitting down does, as the game's get-in sequence does it.
    void sitDown() {
        // The player camera goes off first, so the two are not both on. View and target are set
        // before the vehicle camera is enabled, so it has them from its first enabled frame.
        player->setEnabled(false);
        vehicle->setView(record->cameraView());
        vehicle->setTarget(scene.object("/Car"));
        vehicle->setEnabled(true);
    }
};

// No frame is run between the switches and the checks, so a Camera has to start or stop rendering
// within setEnabled of the component beside it, not at the next update.
TEST(VehicleManager, StartsOnFootAndSwitchesTheCamerasWithTheirComponents) {
    Cameras c;
    EXPECT_TRUE(c.cameraOf(c.player)->rendering());
    EXPECT_FALSE(c.vehicle->enabled()) << "the scene starts on foot";
    EXPECT_FALSE(c.cameraOf(c.vehicle)->rendering());
    c.sitDown();
    EXPECT_FALSE(c.cameraOf(c.player)->rendering());
    EXPECT_TRUE(c.cameraOf(c.vehicle)->rendering());
    c.player->setEnabled(true);
    c.vehicle->setEnabled(false);
    EXPECT_TRUE(c.cameraOf(c.player)->rendering());
    EXPECT_FALSE(c.cameraOf(c.vehicle)->rendering());
}

TEST(VehicleManager, RestorePlayerCameraSwitchesItBackOnFootButNotWhileDriving) {
    Cameras c;
    c.player->setEnabled(false);  // a cut scene on foot took the view
    c.manager->restorePlayerCamera();
    EXPECT_TRUE(c.cameraOf(c.player)->rendering());
    EXPECT_FALSE(c.cameraOf(c.vehicle)->rendering());

    c.sitDown();
    // What differs from the first call is just what sitDown did to the two cameras. The car's
    // status and record were not touched, so the manager has to tell driving from the cameras.
    c.manager->restorePlayerCamera();
    EXPECT_FALSE(c.cameraOf(c.player)->rendering()) << "the driver keeps the vehicle camera";
    EXPECT_TRUE(c.cameraOf(c.vehicle)->rendering());

    LogCapture log;
    // The vehicle camera is still on here, so the missing player camera is reported even in the
    // case where it would not have been switched on.
    c.manager->setCameras(nullptr, c.vehicle);
    c.manager->restorePlayerCamera();
    EXPECT_TRUE(log.contains("/Manager: VehicleManager has no player camera to switch on; step skipped"));
}

TEST(VehicleCamera, TakesTheRecordsViewSettingAndChasesBehindAndAbove) {
    Cameras c;
    c.sitDown();
    EXPECT_EQ(c.vehicle->switchViewCount(), 2u);
    EXPECT_FLOAT_EQ(c.vehicle->distance(), 7.0f);
    EXPECT_FLOAT_EQ(c.vehicle->height(), 3.0f);
    EXPECT_FLOAT_EQ(c.vehicle->angle(), 12.0f);
    // The camera is placed during a frame, so it needs some before its position means anything.
    // The car's position is read afterwards, as it may have settled on the floor meanwhile.
    c.scene.run(Seconds{0.1});
    const Vec3 car = c.scene.object("/Car")->transform().position();
    const Vec3 at = c.vehicle->transform().position();
    EXPECT_NEAR(at.x, car.x, 1e-3f);
    EXPECT_NEAR(at.y, car.y + 3.0f, 1e-3f);
    // The car faces +z, so behind it is a smaller z. The distance is measured along the ground and
    // is not shortened by the tilt: 7 m times the cosine of 12 degrees would be 6.85 m and fail
    // here.
    EXPECT_NEAR(at.z, car.z - 7.0f, 1e-3f);
    EXPECT_NEAR(c.vehicle->transform().eulerAngles().x, 12.0f, 1e-2f) << "looking down by the angle";
}

TEST(VehicleCamera, SwitchIndexCyclesThroughTheChaseViewAndEverySwitchView) {
    Cameras c;
    c.sitDown();
    auto* controls = DrivingControls::instance();
    ASSERT_NE(controls, nullptr);
    const SceneObject* hood = c.scene.object("/Car/Hood");
    const SceneObject* rear = c.scene.object("/Car/Rear");
    // Two switch views: three positions, 0 the chase view.
    const int expected[] = {1, 2, 0, 1, 2, 0};
    for (int want : expected) {
        controls->cameraSwitch();
        // The index changes within the call, while the camera's position follows in the next
        // frame, hence the single frame before the distances are checked.
        ASSERT_EQ(c.vehicle->switchIndex(), want);
        c.scene.run(Seconds{1.0 / 60});
        const Vec3 at = c.vehicle->transform().position();
        if (want == 1) {
            EXPECT_LT(distance(at, hood->transform().position()), 1e-3f);
        }
        if (want == 2) {
            EXPECT_LT(distance(at, rear->transform().position()), 1e-3f);
            // A quaternion and its negative are the same turn, so the dot product may be near 1 or
            // near -1, and squaring it accepts both. A square above 0.9999 allows about 1.1
            // degrees between the two rotations.
            EXPECT_GT(dot(c.vehicle->transform().rotation(), rear->transform().rotation()) *
                          dot(c.vehicle->transform().rotation(), rear->transform().rotation()),
                      0.9999f);
        }
    }
}

TEST(VehicleCamera, ThreeViewsGiveFourPositions) {
    Cameras c;
    // The seat is added before sitDown, so the record already holds three views when the camera
    // gets the car as its target.
    c.record->switchViews().push_back(c.scene.object("/Car/Seat"));
    c.sitDown();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        c.vehicle->nextView();
        seen.push_back(c.vehicle->switchIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST(VehicleCamera, BadIndexOrNoTargetLogsOnceAndNeverCrashes) {
    LogCapture capture;
    // The capture is already open while the constructor runs, when the vehicle camera is off and
    // has no target yet. The single "no target" line expected at the end covers that time too.
    Cameras c;
    c.sitDown();
    // With two switch views the valid indices are 0 to 2. The bad one is accepted by the setter
    // and noticed while the camera runs, once for the whole half second.
    c.vehicle->setSwitchIndex(7);
    c.scene.run(Seconds{0.5});
    EXPECT_EQ(capture.count("switch view 7 of 2 is missing"), 1u);
    c.vehicle->setTarget(nullptr);
    c.scene.run(Seconds{0.5});
    EXPECT_EQ(capture.count("VehicleCamera on /VehicleCam: no target"), 1u);
}

TEST(PlayerCamera, FollowsItsTargetBehindItsYaw) {
    Cameras c;
    SceneObject* player = c.scene.object("/Player");
    // The camera has already settled behind the old position during the constructor, so reaching
    // the new place within one frame shows that it follows without lag. A yaw of 90 degrees faces
    // +x, which puts 4 m behind at x = 1.
    player->transform().setPosition({5, 0, 5});
    player->transform().setEulerAngles({0, 90, 0});
    c.scene.run(Seconds{1.0 / 60});
    const Vec3 at = c.player->transform().position();
    EXPECT_NEAR(at.x, 5.0f - 4.0f, 1e-3f) << "behind a target facing +x";
    EXPECT_NEAR(at.y, 2.0f, 1e-3f);
    EXPECT_NEAR(at.z, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace cb::test
