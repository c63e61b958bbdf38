// A car on a real floor driven through its Rigidbody: throttle, steering, brakes, reverse, the
// gearbox, the power-shift reserve, and the status holder following it all.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/kits/vehicle/BikeController.h"
#include "platform/kits/vehicle/CarController.h"
#include "platform/kits/vehicle/DrivingControls.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

// Puts the scene together as one JSON array: the kit floor, a DrivingControls object and one car
// at the origin. The object names become the paths "/Controls" and "/Car" that Drive looks up, so
// a rename here must be made there too. carExtra is handed on to kitCar as it is.
std::string carScene(const std::string& carExtra = "") {
    return std::string("[") + kKitFloor + R"J(,
      {"name": "Controls", "components": [{"class": "DrivingControls", "controlMode": 2}]},
      )J" + kitCar("Car", 0, 0, carExtra) +
           "]";
}

// A loaded scene with its car ready for the player. Members are initialised in the order they are
// declared, so scene has to stay first: the pointers below it are looked up in it, and they point
// at objects of that same scene.
struct Drive {
    KitScene scene{carScene()};
    DrivingControls* controls = scene.component<DrivingControls>("/Controls");
    VehicleStatus* status = scene.component<VehicleStatus>("/Car");
    CarController* car = scene.component<CarController>("/Car");
    Rigidbody* body = scene.component<Rigidbody>("/Car");
    SceneObject* root = scene.object("/Car");

    // A failed lookup is reported with EXPECT because googletest's ASSERT macros return from the
    // function, which a constructor does not allow. The car settles before it gets the player
    // status, so a test starts from rest, on the floor, with the controls untouched.
    Drive() {
        EXPECT_TRUE(controls && status && car && body && root);
        scene.run(Seconds{0.5});  // settle on the floor
        status->setVehicleStatus(VehicleStatus::kPlayer);
    }
    Vec3 position() const { return root->transform().position(); }
    // In degrees, growing as the car turns from +z toward +x. Where the side of a turn matters,
    // the tests fold it with deltaAngle(0, yaw), so a left turn comes out negative whether the
    // angle reads -10 or 350.
    float yaw() const { return root->transform().eulerAngles().y; }
};

TEST(VehicleController, ThrottleDrivesTheBodyAndTheStatusFollows) {
    Drive d;
    d.controls->vehicleAccelForward(1);
    int highestGear = 0;
    d.scene.run(Seconds{6}, [&] {
        highestGear = std::max(highestGear, d.status->currentGear());
        // The dashboard speed is the body's own, in km/h, every frame.
        const float bodyKmh = std::fabs(dot(d.body->velocity(), d.root->transform().forward())) * 3.6f;
        // The 6 km/h allowed here is about 1.7 m/s. Inside the lambda a failed ASSERT leaves the
        // callback and not the test, so the run goes on and a lasting mismatch is reported again
        // on later frames.
        ASSERT_NEAR(d.status->speed(), bodyKmh, 6.0f);
    });
    EXPECT_GT(d.position().z, 40.0f) << "six seconds of full throttle from rest";
    EXPECT_NEAR(d.position().x, 0.0f, 0.5f) << "no steering, no drift";
    EXPECT_NEAR(d.position().y, 0.0f, 0.1f) << "still on the floor";
    EXPECT_GT(d.status->speed(), 60.0f);
    // The highest gear is collected during the run, so the check does not depend on which gear is
    // in at the last frame.
    EXPECT_GE(highestGear, 3) << "the automatic box went up through the gears";
    EXPECT_GT(d.status->motorRpm(), 800.0f);
}

TEST(VehicleController, SteeringRightTurnsTowardPlusX) {
    Drive d;
    d.controls->vehicleAccelForward(1);
    // Two seconds straight ahead build up speed while x stays near 0, so the sideways metre
    // checked below comes from the one second of steering.
    d.scene.run(Seconds{2});
    d.controls->vehicleSteer(1);
    d.scene.run(Seconds{1});
    EXPECT_GT(d.position().x, 1.0f);
    const float yaw = d.yaw();
    EXPECT_GT(yaw, 20.0f);
    // The upper bound matters as much as the lower one: a left turn that reads as 350 would pass
    // the check for more than 20.
    EXPECT_LT(yaw, 180.0f);
    // The way it moves follows the way it faces: the tyres grip.
    const Vec3 v = d.body->velocity();
    // x comes first in atan2 so that the heading is measured like yaw, from +z toward +x: a
    // velocity of (5, 0, 5) gives 45 degrees. deltaAngle then compares the two across the wrap at
    // a full turn.
    const float moving = std::atan2(v.x, v.z) * kRadToDeg;
    EXPECT_NEAR(deltaAngle(moving, yaw), 0.0f, 12.0f);

    d.controls->vehicleSteer(-1);
    d.scene.run(Seconds{3});
    EXPECT_LT(deltaAngle(0.0f, d.yaw()), 0.0f) << "full left lock for longer swings it past straight ahead";
}

TEST(VehicleController, BackBrakesThenReversesAndShowsReverseGear) {
    Drive d;
    d.controls->vehicleAccelForward(1);
    d.scene.run(Seconds{3});
    const float fast = d.status->speed();
    // The throttle goes back to 0 first, because an on-screen input holds its value until it is
    // set again and would otherwise work along with the back pedal.
    d.controls->vehicleAccelForward(0);
    d.controls->vehicleAccelBack(1);
    d.scene.run(Seconds{0.5});
    // 12 m/s² for 0.5 s takes off 6 m/s, which is 21.6 km/h, so asking for a drop of 15 leaves
    // room for the brakes to come on.
    EXPECT_LT(d.status->speed(), fast - 15.0f) << "braking at 12 m/s² for half a second";
    EXPECT_GE(d.status->currentGear(), 1) << "still rolling forward";
    d.scene.run(Seconds{4});
    // The status speed carries no sign, so the direction has to come from forwardSpeed(), where a
    // negative value means rolling backward. Gear 0 in the next check is reverse.
    EXPECT_LT(d.car->forwardSpeed(), -1.0f) << "stopped, then backing up";
    EXPECT_EQ(d.status->currentGear(), 0);
    EXPECT_LE(d.status->speed(), 30.0f + 1.0f) << "held to the reverse top speed";
}

TEST(VehicleController, HandBrakeStopsTheCar) {
    Drive d;
    d.controls->vehicleAccelForward(1);
    d.scene.run(Seconds{3});
    d.controls->vehicleAccelForward(0);
    d.controls->vehicleHandBrake(true);
    d.scene.run(Seconds{3});
    EXPECT_LT(d.status->speed(), 1.0f);
}

TEST(VehicleController, ShiftSpendsThePowerShiftReserveAndItRefills) {
    Drive d;
    EXPECT_FLOAT_EQ(d.status->powerShift(), 100.0f);
    d.controls->vehicleAccelForward(1);
    d.controls->vehicleShift(true);
    d.scene.run(Seconds{2});
    const float spent = d.status->powerShift();
    // The reserve drains at 35 a second, so two seconds of holding shift leave 100 - 70 = 30.
    EXPECT_NEAR(spent, 100.0f - 2 * 35.0f, 3.0f);
    d.scene.run(Seconds{2});
    // Four seconds would have spent 140, more than the 100 there was, so this checks that the
    // reserve is clamped and does not run on to -40. The refill below then starts from 0 and gains
    // about 10 in its one second.
    EXPECT_FLOAT_EQ(d.status->powerShift(), 0.0f) << "held at 0";
    d.controls->vehicleShift(false);
    d.scene.run(Seconds{1});
    EXPECT_NEAR(d.status->powerShift(), 10.0f, 1.0f);
}

// Who drives by the vehicle status: nobody but the player takes the player's controls.
struct StatusCase {
    const char* name;
    int status;
    bool moves;
    // Kept apart from moves because an engine can run in a car that ignores the controls: statuses
    // 1 and 2 expect revs without any movement.
    bool revs;
};

class VehicleStatusDriving : public ::testing::TestWithParam<StatusCase> {};

TEST_P(VehicleStatusDriving, OnlyThePlayerStatusTakesTheControls) {
    const StatusCase& c = GetParam();
    Drive d;
    // Drive has already given the car the player status, so the case's own status must replace it
    // before the throttle is pressed and time runs.
    d.status->setVehicleStatus(c.status);
    d.controls->vehicleAccelForward(1);
    d.scene.run(Seconds{2});
    EXPECT_EQ(d.position().z > 5.0f, c.moves);
    EXPECT_EQ(d.status->motorRpm() > 0.0f, c.revs);
}

// The last argument turns the name of a case into the test's suffix. googletest accepts only
// letters, digits and underscores there, and the names must differ from each other.
INSTANTIATE_TEST_SUITE_P(Statuses, VehicleStatusDriving,
                         ::testing::Values(StatusCase{"EmptyOff", 0, false, false},
                                           StatusCase{"EngineOn", 1, false, true},
                                           StatusCase{"TrafficWithoutDriver", 2, false, true},
                                           StatusCase{"Player", 3, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(VehicleController, ManualBoxDrivesInItsGearAndNotInNeutral) {
    Drive d;
    d.status->setAutomaticGear(false);
    d.status->setCurrentGear(1);
    // Neutral is a flag beside the gear number, not a gear of its own. First stays selected
    // underneath, which is why the shiftUp() below clears the flag and leaves currentGear at 1
    // instead of going on to 2.
    d.status->setNeutralGear(true);
    d.controls->vehicleAccelForward(1);
    d.scene.run(Seconds{2});
    EXPECT_LT(d.status->speed(), 1.0f) << "in neutral the engine drives nothing";
    EXPECT_GT(d.status->motorRpm(), 5000.0f) << "but it revs";
    d.car->shiftUp();  // out of neutral, still first
    EXPECT_FALSE(d.status->neutralGear());
    EXPECT_EQ(d.status->currentGear(), 1);
    d.scene.run(Seconds{6});
    // With the automatic box off, nothing changes up during six seconds of full throttle, so the
    // speed levels off at first gear's 30 km/h.
    EXPECT_NEAR(d.status->speed(), 30.0f, 1.5f) << "first gear tops out at its speed";
    EXPECT_EQ(d.status->currentGear(), 1);
}

TEST(VehicleController, AWallStopsTheCarAndItDoesNotDriveThrough) {
    KitScene scene(std::string("[") + kKitFloor + R"J(,
      {"name": "Controls", "components": [{"class": "DrivingControls", "controlMode": 2}]},
      {"name": "Wall", "position": [0, 1, 25], "components": [{"class": "BoxCollider", "size": [20, 2, 1]}]},
      )J" + kitCar("Car") +
                   "]");
    auto* status = scene.component<VehicleStatus>("/Car");
    auto* car = scene.component<CarController>("/Car");
    SceneObject* root = scene.object("/Car");
    scene.run(Seconds{0.5});
    status->setVehicleStatus(VehicleStatus::kPlayer);
    scene.component<DrivingControls>("/Controls")->vehicleAccelForward(1);
    float fastest = 0;
    // The top speed is kept from along the way, since the car has nearly stopped by the end.
    // Without it, a car that never set off would pass the two checks on position and speed below.
    scene.run(Seconds{6}, [&] { fastest = std::max(fastest, status->speed()); });
    EXPECT_GT(fastest, 40.0f);
    // Measured back from the wall's centre at z = 25: 0.5 for half its thickness, 2 from the car's
    // origin to its nose, and 0.3 of slack, so the origin must stay short of 22.8.
    EXPECT_LT(root->transform().position().z, 25.0f - 0.5f - 2.0f + 0.3f) << "its nose against the wall";
    EXPECT_LT(std::fabs(car->forwardSpeed()), 3.0f) << "the crash took the speed it kept";
}

TEST(BikeController, RidesAndLeansIntoTurns) {
    KitScene scene(std::string("[") + kKitFloor + R"J(,
      {"name": "Controls", "components": [{"class": "DrivingControls", "controlMode": 2}]},
      {"name": "Bike", "components": [{"class": "BikeRecord", "seatPoint": "./Frame"}, {"class": "VehicleStatus"},
        {"class": "BikeController", "leanBody": "./Frame"},
        {"class": "BoxCollider", "center": [0, 0.5, 0], "size": [0.5, 1, 2]}, {"class": "Rigidbody", "mass": 200}],
       "children": [{"name": "Frame"}]}])J");
    auto* bike = scene.component<BikeController>("/Bike");
    auto* controls = scene.component<DrivingControls>("/Controls");
    ASSERT_TRUE(bike && controls);
    scene.run(Seconds{0.5});
    scene.component<VehicleStatus>("/Bike")->setVehicleStatus(VehicleStatus::kPlayer);
    controls->vehicleAccelForward(1);
    scene.run(Seconds{2});
    EXPECT_GT(scene.object("/Bike")->transform().position().z, 8.0f);
    controls->vehicleSteer(1);
    scene.run(Seconds{0.5});
    // Steering right leans to a negative angle. The lean is applied to the Frame child, while the
    // collider and the Rigidbody sit on the root, so the root's own roll is checked to stay near 0
    // below.
    EXPECT_NEAR(bike->lean(), -25.0f, 0.01f) << "full lock at speed";
    EXPECT_GT(scene.object("/Bike")->transform().eulerAngles().y, 10.0f);
    EXPECT_NEAR(deltaAngle(0.0f, scene.object("/Bike")->transform().eulerAngles().z), 0.0f, 2.0f)
        << "only the frame leans";
}

// Either mode takes both: what an on-screen control set holds until the next one, a key that is
// down decides its own input over it, and a key tapped between two frames counts in the next.
TEST(DrivingControls, TheOnScreenControlsAndTheKeysWorkSideBySideInEitherMode) {
    for (const int mode : {DrivingControls::kKeyboard, DrivingControls::kOnScreen}) {
        SCOPED_TRACE(mode);
        // A new car and new controls for each mode, so that inputs held in the first pass cannot
        // leak into the second.
        Drive d;
        d.controls->setControlMode(mode);
        Input& keys = d.scene.engine.input();
        d.controls->vehicleAccelForward(1);
        d.controls->vehicleSteer(-1);
        d.scene.run(Frames{2});
        EXPECT_FLOAT_EQ(d.controls->inputs().accelForward, 1.0f) << "the gas button holds";
        EXPECT_FLOAT_EQ(d.controls->inputs().steer, -1.0f);
        keys.setKey(KeyCode::S, true);
        keys.setKey(KeyCode::D, true);
        d.scene.run(Frames{1});
        EXPECT_FLOAT_EQ(d.controls->inputs().accelForward, 0.0f) << "a key held decides over the button";
        EXPECT_FLOAT_EQ(d.controls->inputs().accelBack, 1.0f);
        EXPECT_FLOAT_EQ(d.controls->inputs().steer, 1.0f);
        keys.setKey(KeyCode::S, false);
        keys.setKey(KeyCode::D, false);
        d.scene.run(Frames{2});
        EXPECT_FLOAT_EQ(d.controls->inputs().accelForward, 1.0f) << "let go, the button's gas is back";
        EXPECT_FLOAT_EQ(d.controls->inputs().steer, -1.0f);
        // The gas button is let go here so that the forward input of 1 seen below can come only
        // from the tap on W.
        d.controls->vehicleAccelForward(0);
        // Both keys are up again by the time the frame runs, so reading only whether a key is down
        // would miss them. The press itself has to be remembered for one frame and then dropped.
        keys.setKey(KeyCode::Space, true);  // pressed and let go before the next frame
        keys.setKey(KeyCode::Space, false);
        keys.setKey(KeyCode::W, true);
        keys.setKey(KeyCode::W, false);
        d.scene.run(Frames{1});
        EXPECT_TRUE(d.controls->inputs().handBrake) << "a tap between frames counts in the next";
        EXPECT_FLOAT_EQ(d.controls->inputs().accelForward, 1.0f);
        d.scene.run(Frames{1});
        EXPECT_FALSE(d.controls->inputs().handBrake) << "for that frame only";
        EXPECT_FLOAT_EQ(d.controls->inputs().accelForward, 0.0f);
    }
}

TEST(VehicleController, KeyboardModeReadsTheKeys) {
    Drive d;
    d.controls->setControlMode(DrivingControls::kKeyboard);
    // No on-screen input is set in this test, so both the movement and the forward input of 1 come
    // from the key.
    d.scene.engine.input().setKey(KeyCode::W, true);
    d.scene.run(Seconds{2});
    EXPECT_GT(d.position().z, 5.0f);
    EXPECT_FLOAT_EQ(d.controls->inputs().accelForward, 1.0f);
}

TEST(VehicleController, MissingRigidbodyLogsOneLineAndDrivesNothing) {
    // Opened before the scene is built, so that lines logged while the scene loads are counted as
    // well.
    LogCapture capture;
    KitScene scene(std::string("[") + kKitFloor + R"J(,
      {"name": "Controls", "components": [{"class": "DrivingControls", "controlMode": 2}]},
      {"name": "Wreck", "position": [0, 0, 0], "components": [
        {"class": "VehicleStatus", "vehicleStatus": 3}, {"class": "CarController"}]}])J");
    // The wreck has its player status from the scene text and gets full throttle for a second, so
    // its z of exactly 0 shows that it is not moved by other means when the body is missing. The
    // single log line shows that the complaint is not repeated each frame.
    scene.component<DrivingControls>("/Controls")->vehicleAccelForward(1);
    scene.run(Seconds{1});
    EXPECT_EQ(capture.count("CarController on /Wreck: needs a Rigidbody"), 1u);
    EXPECT_FLOAT_EQ(scene.object("/Wreck")->transform().position().z, 0.0f);
}

TEST(VehicleController, PlayerCarWithoutControlsCoastsWithOneWarning) {
    LogCapture capture;
    // Built by hand instead of with carScene(), because that would add the Controls object this
    // test has to do without.
    KitScene scene(std::string("[") + kKitFloor + "," + kitCar("Car") + "]");
    scene.component<VehicleStatus>("/Car")->setVehicleStatus(VehicleStatus::kPlayer);
    scene.run(Seconds{1});
    EXPECT_EQ(capture.count("no DrivingControls in the scene"), 1u);
}

TEST(CarController, DoorSoundsPlayAndAMissingOneIsLogged) {
    LogCapture capture;
    KitScene scene(carScene());
    auto* car = scene.component<CarController>("/Car");
    ASSERT_NE(car, nullptr);
    car->playOpenDoor();
    EXPECT_TRUE(car->openDoorSound()->isPlaying());
    EXPECT_FALSE(car->closeDoorSound()->isPlaying());
    car->playCloseDoor();
    EXPECT_TRUE(car->closeDoorSound()->isPlaying());
    // Both sounds are taken away after they have played, so the next call meets a null sound and
    // has to log it by name instead of playing it.
    car->setDoorSounds(nullptr, nullptr);
    car->playOpenDoor();
    EXPECT_TRUE(capture.contains("CarController on /Car: no openDoorSound"));
}

}  // namespace
}  // namespace cb::test
