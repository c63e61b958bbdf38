// Getting into and out of a car and a motorbike, frame by frame: every step ends on the player
// model's normalized time, the door turns only in its share of a step, the player rides on the
// seat with physics off, the cameras and the vehicle's status follow; in keyboard and on-screen
// mode alike. Then which vehicle a handle trigger names, and the scenes that cannot run it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/vehicle/BikeRecord.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/level/LevelStage.h"
#include "vehicles/RFPSDriverControl.h"
#include "vehicles/RFPSGameControl.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;
using Car = PlayerCarStatus1;
using Bike = PlayerBikeStatus1;

// Every step one second long, so a step's share of its animation is a share of a second.
const char* kDriverGraph = R"J({
  "parameters": [{"name": "CarStatus", "type": "float"}, {"name": "DriveCar", "type": "bool"},
                 {"name": "BikeStatus", "type": "float"}, {"name": "DriveBike", "type": "bool"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true},
    {"name": "Drive Car", "length": 1.0, "transitions": [{"to": "Car Climb In", "when": "CarStatus > 1.5"}]},
    {"name": "Car Climb In", "length": 1.0, "transitions": [{"to": "Car Pull Door", "when": "CarStatus > 2.5"}]},
    {"name": "Car Pull Door", "length": 1.0, "transitions": [{"to": "Car Sit", "when": "CarStatus > 3.5"}]},
    {"name": "Car Sit", "length": 1.0, "loop": true, "transitions": [{"to": "Car Climb Out", "when": "CarStatus > 4.5"}]},
    {"name": "Car Climb Out", "length": 1.0, "transitions": [{"to": "Car Shut Door", "when": "CarStatus > 5.5"}]},
    {"name": "Car Shut Door", "length": 1.0},
    {"name": "Drive Bike", "length": 1.0, "transitions": [{"to": "Bike Ride", "when": "BikeStatus > 1.5"}]},
    {"name": "Bike Ride", "length": 1.0, "loop": true, "transitions": [{"to": "Bike Dismount", "when": "BikeStatus > 2.5"}]},
    {"name": "Bike Dismount", "length": 1.0}
  ]})J";

// The cameras, both control holders, the get-in button and the player; `leftOut` leaves out
// any of "manager", "controls", "holder"; `extraPlayer` adds components to the player.
std::string rig(int mode, const std::string& leftOut, const std::string& extraPlayer) {
    // `leftOut` is searched as text, so one string can name several parts. A part that is kept
    // brings its own trailing comma.
    auto unless = [&](const char* what, const std::string& json) {
        return leftOut.find(what) == std::string::npos ? json : std::string();
    };
    const std::string m = std::to_string(mode);
    std::string vehicles =
        unless("manager", R"J({"class": "VehicleManager", "playerCamera": "/Foot", "vehicleCamera": "/Chase"},)J") +
        unless("controls", R"J({"class": "DrivingControls", "controlMode": )J" + m + "},") +
        unless("holder", R"J({"class": "RFPSGameControl", "controlMode": )J" + m +
                             R"J(, "getInVehicle": "/Get In", "Anim": "/Player"},)J");
    // A JSON list may not end in a comma, so the last part's goes. With all three parts left out
    // the text is empty and there is nothing to remove.
    if (!vehicles.empty()) vehicles.pop_back();
    // The player starts inside the handle trigger of a vehicle at the origin: that box is centred
    // on x -2, z 0.5 and is 2 wide, so it spans x -3 to -1 and z -0.5 to 1.5, and the player
    // stands at x -2.6, z 0.1. `extraPlayer` sits between two components, so it has to end in a
    // comma.
    return R"J(
  {"name": "Foot", "components": [{"class": "Camera"}, {"class": "PlayerCamera", "target": "/Player", "follow": false}]},
  {"name": "Chase", "components": [{"class": "Camera"}, {"class": "VehicleCamera"}]},
  {"name": "Vehicles", "components": [)J" +
           vehicles + R"J(]},
  {"name": "Get In", "active": false},
  {"name": "Player", "tag": "Player", "position": [-2.6, 0, 0.1], "components": [
    {"class": "CapsuleCollider", "isTrigger": true, "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
    {"class": "Rigidbody", "isKinematic": true},
    {"class": "Animator", "controller": "Animators/Player Model original"},)J" +
           extraPlayer + R"J(
    {"class": "NavMeshObstacle", "shape": "cylinder"},
    {"class": "RFPSDriverControl",
      "characterComponents": {"myRigidbody": ".", "myCollider": ".", "myNavMeshObstacle": "."}}]})J";
}

// A car at the origin facing +z, entered from its left; `records` are the vehicle records on
// its root (a car's, a bike's, both or none).
std::string car(const std::string& name = "Car", const std::string& records = "car",
                const std::string& at = "[0, 0, 0]") {
    // `records` is searched as text too, so "car bike" gives both. Each record starts with driving
    // true, so a test that later reads false knows the sequence changed it.
    std::string parts;
    if (records.find("car") != std::string::npos)
        parts += R"J({"class": "CarRecord", "handleTrigger": "./Handle", "door": "./Door", "seatPoint": "./Seat",
          "switchViews": "./Views/*", "cameraDistance": 7, "cameraHeight": 3, "cameraAngle": 12, "driving": true},
        {"class": "CarController", "openDoorSound": "./Door/Open", "closeDoorSound": "./Door/Close"},)J";
    if (records.find("bike") != std::string::npos)
        parts += R"J({"class": "BikeRecord", "handleTrigger": "./Handle", "seatPoint": "./Seat",
          "switchViews": ["./Views/V1"], "cameraDistance": 4, "cameraHeight": 1.5, "cameraAngle": 5, "driving": true},)J";
    // The door and both views are there whatever the records say, so a bike has a Door child as
    // well, one its record does not refer to.
    return R"J({"name": ")J" + name + R"J(", "position": )J" + at + R"J(, "components": [
        {"class": "BoxCollider", "center": [0, 0.75, 0], "size": [2, 1.5, 4.5]},
        {"class": "Rigidbody", "isKinematic": true}, )J" +
           parts + R"J({"class": "VehicleStatus"}],
      "children": [
        {"name": "Handle", "tag": "HandleTrigger", "position": [-2, 0, 0.5], "rotation": [0, 90, 0],
          "components": [{"class": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}]},
        {"name": "Door", "position": [-1, 0.9, 1], "children": [
          {"name": "Open", "components": [{"class": "AudioSource", "clip": "Click"}]},
          {"name": "Close", "components": [{"class": "AudioSource", "clip": "Click"}]}]},
        {"name": "Seat", "position": [-0.45, 0.3, 0.2]},
        {"name": "Views", "children": [{"name": "V1"}, {"name": "V2"}]}]})J";
}

// One loaded world with the rig and the vehicles under test, and the player's requests put the
// same way for both control modes.
struct Stage {
    // RFPSGameControl::driving is static and would carry over from an earlier test, so the comma
    // expression clears it before the scene text is built and loaded. Both animator files get the
    // same graph, so the step names and lengths hold whichever of the two the model is playing.
    Stage(int controlMode, const std::string& vehicles, const std::string& leftOut = "",
          const std::string& extraPlayer = "")
        : mode(controlMode),
          s((RFPSGameControl::driving = false, rig(controlMode, leftOut, extraPlayer) + "," + vehicles), "", 1,
            {{"anim/Player Model New.json", kDriverGraph}, {"anim/Player Model original.json", kDriverGraph}}) {
        s.run(Frames{1});
    }
    Engine& engine() { return s.engine; }
    // The rig puts this component on the player in each scene it writes, so it can be
    // dereferenced; holder() stays a pointer because "holder" can be left out.
    RFPSDriverControl& driver() { return *s.engine.scene().findFirst<RFPSDriverControl>(true); }
    SceneObject& player() { return driver().object(); }
    Animator& model() { return *player().getComponent<Animator>(); }
    RFPSGameControl* holder() { return RFPSGameControl::manager(); }
    float dt() { return static_cast<float>(engine().settings().frameDelta); }

    // The player's request, as the mode reads it: F held, or the get-in / get-out button.
    void askIn() {
        // In keyboard mode the key stays down until letGo(), while the on-screen button is a
        // single call that acts at once.
        if (mode == 1) engine().input().setKey(KeyCode::F, true);
        else holder()->GetInVehicle();
    }
    void askOut() {
        // Getting out uses the same key as getting in, so a test has to let go of F once seated or
        // its first request would stand as an exit request as well.
        if (mode == 1) engine().input().setKey(KeyCode::F, true);
        else holder()->GetOutVehicle();
    }
    void letGo() { engine().input().setKey(KeyCode::F, false); }

    int mode;
    LevelStage s;
};

// What one frame left behind.
struct Shot {
    Car car;
    Bike bike;
    // Share of the current state that has played; with states one second long, 0.6 is 0.6 s into
    // the step.
    float progress;
    std::string state;
    Vec3 position;
    Quat rotation;
    Quat localRotation;
    Vec3 localPosition;
    // In degrees, relative to the vehicle; 0 when the vehicle has no door.
    float doorYaw;
    bool going;  // a sequence runs
    // `seated` means that the player's parent is the seat, which holds from the start of the
    // approach, well before the status says Sit.
    bool seated, colliderOn, kinematic, obstacleOn;
    bool footCam, chaseCam;
    int status;
    bool openPlaying, closePlaying;
};

// Reads the frame's results from the live scene, so it has to be called right after the frame it
// describes. The door's values stay zero and false when the vehicle has none.
Shot shoot(Stage& st, SceneObject& vehicle) {
    SceneObject& p = st.player();
    SceneObject* door = vehicle.find("Door");
    Shot s{};
    s.car = st.driver().playerCarStatus1;
    s.bike = st.driver().playerBikeStatus1;
    s.going = st.driver().gettingOnCar || st.driver().gettingOnBike;
    s.progress = st.model().normalizedTime();
    s.state = std::string(st.model().currentStateName());
    s.position = p.transform().position();
    s.rotation = p.transform().rotation();
    s.localRotation = p.transform().localRotation();
    s.localPosition = p.transform().localPosition();
    s.doorYaw = door ? door->transform().localEulerAngles().y : 0.0f;
    s.seated = p.parent() == vehicle.find("Seat");
    s.colliderOn = p.getComponent<Collider>()->enabled();
    s.kinematic = p.getComponent<Rigidbody>()->isKinematic();
    s.obstacleOn = p.getComponent<NavMeshObstacle>()->enabled();
    s.footCam = st.s.get<PlayerCamera>("/Foot")->enabled();
    s.chaseCam = st.s.get<VehicleCamera>("/Chase")->enabled();
    s.status = vehicle.getComponent<VehicleStatus>()->vehicleStatus();
    if (door) {
        s.openPlaying = door->find("Open")->getComponent<AudioSource>()->isPlaying();
        s.closePlaying = door->find("Close")->getComponent<AudioSource>()->isPlaying();
    }
    return s;
}

// Runs frames until `done` or `limit` frames, recording each.
std::vector<Shot> run(Stage& st, SceneObject& vehicle, int limit, const std::function<bool(const Shot&)>& done) {
    // The frame is recorded before `done` is asked, so the last shot is the one that met it, or
    // the one at `limit`. Callers tell the two apart by checking back(), which needs a limit of at
    // least 1.
    std::vector<Shot> shots;
    for (int i = 0; i < limit; ++i) {
        st.s.run(Frames{1});
        shots.push_back(shoot(st, vehicle));
        if (done(shots.back())) break;
    }
    return shots;
}

// Copies the shots whose status equals `step`, in frame order. The field is a parameter so that
// the car's and the bike's status share one filter. Shots of a step that came twice would be
// joined, so the way in and the way out are recorded in separate lists.
template <typename Step> std::vector<Shot> during(const std::vector<Shot>& shots, Step Shot::*field, Step step) {
    std::vector<Shot> out;
    for (const Shot& s : shots)
        if (s.*field == step) out.push_back(s);
    return out;
}

// After an exit request: in keyboard mode the player leaves in the next frame (the sit has played
// more than once by then); in on-screen mode the get-out button has put the model back on its
// walking graph, which starts over, so the player leaves once that graph's state has played
// once. Drops the seated frames from `out`.
template <typename Step> void stillSeated(Stage& st, std::vector<Shot>& out, Step Shot::*field, Step sit) {
    // Counts the seated frames at the front of the list only. The caller has already checked that
    // the last shot is Idle, so at least one shot is left for its out.front().
    std::size_t seated = 0;
    while (seated < out.size() && out[seated].*field == sit) ++seated;
    if (st.mode == 1) {
        EXPECT_EQ(seated, 0u) << "keyboard: out in the next frame";
        EXPECT_EQ(st.model().controller().name, RFPSGameControl::kWalkingGraph) << "F swaps no graph";
    } else {
        // One second is 60 frames at 1/60, and the 2.5 frames of tolerance accept 58 to 62: the
        // request and the change of step may each fall on a frame boundary.
        EXPECT_NEAR(static_cast<float>(seated) * st.dt(), 1.0f, 2.5f * st.dt())
            << "on-screen: the walking graph's first play";
        EXPECT_EQ(st.model().controller().name, RFPSGameControl::kWalkingGraph);
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(seated));
}

float yawOf(Quat q) { return q.eulerAngles().y; }
// True when the points are less than `tol` apart, a thousandth of a unit unless told otherwise.
bool near(Vec3 a, Vec3 b, float tol = 1e-3f) { return distance(a, b) < tol; }

// The parameter is the control mode given to the rig: 1 for the keyboard, 2 for the on-screen
// buttons.
class CarSequence : public ::testing::TestWithParam<int> {};

TEST_P(CarSequence, EveryStepEndsOnTheModelsTimeWithTheDoorSeatCamerasAndStatusInStep) {
    Stage st(GetParam(), car());
    SceneObject& root = *st.s.object("/Car");
    SceneObject& handle = *root.find("Handle");
    // World position, taken before the sequence starts; the player has to be here when the door
    // step begins and again after climbing out.
    const Vec3 handleAt = handle.transform().position();
    const float dt = st.dt();

    st.askIn();
    // 600 frames are 10 s. The steps up to the seat take about 3 s after the approach, so reaching
    // the limit means that the sequence is stuck.
    std::vector<Shot> in = run(st, root, 600, [](const Shot& s) { return s.car == Car::Sit; });
    st.letGo();
    ASSERT_EQ(in.back().car, Car::Sit) << "seated within 10 s";
    EXPECT_FALSE(st.s.active("/Get In")) << "the button goes once the request is taken";
    EXPECT_EQ(st.model().controller().name,
              GetParam() == 1 ? RFPSGameControl::kWalkingGraph : RFPSGameControl::kDrivingGraph)
        << "the get-in button swaps the graph, F does not";

    // On the way to the handle: on the seat's hierarchy with physics off from the first frame,
    // never faster than 3 m/s and 250 degrees a second.
    const std::vector<Shot> approach = during(in, &Shot::car, Car::Idle);
    ASSERT_FALSE(approach.empty());
    // By now the player sits, so this shot's position and rotation are replaced by those the rig
    // starts the player with; the approach is then measured frame by frame from there.
    Shot before = shoot(st, root);
    before.position = {-2.6f, 0, 0.1f};
    before.rotation = Quat{};
    for (const Shot& s : approach) {
        if (!s.going) continue;  // the request is read in the physics step
        EXPECT_TRUE(s.seated && !s.colliderOn && s.kinematic && !s.obstacleOn);
        // At 1/60 s a frame this allows 0.05 units of travel, and 250 degrees a second allows
        // about 4.17 degrees of turn; the small additions absorb float error.
        EXPECT_LE(distance(s.position, before.position), 3 * dt + 1e-4f);
        EXPECT_LE(angleBetween(s.rotation, before.rotation), 250 * dt + 0.05f);
        before = s;
    }

    // The door opens in the last 40 % of its step, to 45 degrees, with its sound.
    const std::vector<Shot> open = during(in, &Shot::car, Car::OpenDoor);
    ASSERT_FALSE(open.empty());
    EXPECT_TRUE(near(open.front().position, handleAt)) << "the step starts at the handle";
    EXPECT_TRUE(open.front().openPlaying);
    EXPECT_EQ(open.front().state, "Drive Car");
    // The threshold is read from the recorded time and not from a frame number, so the check holds
    // even if the step starts a frame earlier or later.
    for (const Shot& s : open)
        if (s.progress <= 0.6f) {
            EXPECT_FLOAT_EQ(s.doorYaw, 0) << "at " << s.progress;
        }
    EXPECT_NEAR(open.back().doorYaw, 45, 0.01f);
    EXPECT_NEAR(open.size() * dt, 1.0f, 2.5f * dt) << "one play of the step";

    // Climbing in: the first 30 % only turns the player along the seat, then it slides onto it.
    const std::vector<Shot> climb = during(in, &Shot::car, Car::inCar);
    ASSERT_FALSE(climb.empty());
    EXPECT_FALSE(root.getComponent<CarRecord>()->driving()) << "whoever climbs in takes the wheel";
    // For the first 30 % the position has to stay where the step's first frame left it; the turn
    // is checked by its end result below.
    for (const Shot& s : climb)
        if (s.progress <= 0.3f) {
            EXPECT_TRUE(near(s.position, climb.front().position));
        }
    // Local to the seat, so zero position and no rotation mean exactly on the seat point, facing
    // as it does.
    EXPECT_TRUE(near(climb.back().localPosition, {}, 1e-3f)) << "on the seat";
    EXPECT_LT(angleBetween(climb.back().localRotation, Quat{}), 0.01f) << "facing along the seat";
    EXPECT_NEAR(climb.back().doorYaw, 45, 0.01f);

    // Pulling the door shut in the second half of its step; the shut sounds as the player sits.
    const std::vector<Shot> pull = during(in, &Shot::car, Car::RollDoor);
    ASSERT_FALSE(pull.empty());
    for (const Shot& s : pull)
        if (s.progress <= 0.5f) {
            EXPECT_NEAR(s.doorYaw, 45, 0.01f);
        }
    // Adding 360 and taking the remainder folds a full turn onto 0, so a shut door passes whether
    // its yaw reads 0 or 360.
    EXPECT_NEAR(std::fmod(pull.back().doorYaw + 360, 360), 0, 0.01f);
    // The last shot of `in` is the first seated frame, one after the last frame of the pull.
    EXPECT_TRUE(in.back().closePlaying);

    // Seated: the vehicle camera follows the car with its record's view; the car is the player's.
    std::vector<Shot> sit = run(st, root, 120, [](const Shot& s) { return s.car != Car::Sit; });
    ASSERT_FALSE(sit.empty());
    const auto& camera = *st.s.get<VehicleCamera>("/Chase");
    EXPECT_EQ(camera.target(), &root);
    EXPECT_FLOAT_EQ(camera.distance(), 7);
    EXPECT_FLOAT_EQ(camera.height(), 3);
    EXPECT_FLOAT_EQ(camera.angle(), 12);
    EXPECT_EQ(camera.switchViewCount(), 2u);
    for (const Shot& s : sit) {
        // Stops at an early exit, so that it is reported once, by the check after the loop, and
        // not as a row of camera failures.
        if (s.car != Car::Sit) break;
        EXPECT_TRUE(!s.footCam && s.chaseCam && s.status == VehicleStatus::kPlayer && s.seated);
    }
    EXPECT_EQ(sit.back().car, Car::Sit) << "no exit without a request, however long the player sits";

    // The exit request: taken at once, as the sit has played more than once by now.
    st.askOut();
    std::vector<Shot> out = run(st, root, 600, [](const Shot& s) { return s.car == Car::Idle; });
    st.letGo();
    ASSERT_EQ(out.back().car, Car::Idle);
    // Has to come before the checks on out.front(), which expect the first frame of the exit and
    // not a seated one.
    stillSeated(st, out, &Shot::car, Car::Sit);
    EXPECT_EQ(out.front().car, Car::OutCar);
    EXPECT_EQ(out.front().status, VehicleStatus::kEngineOn);
    EXPECT_TRUE(out.front().openPlaying);

    // Climbing out: the door opens only between 10 % and 30 %, then the player steps to the handle.
    const std::vector<Shot> leave = during(out, &Shot::car, Car::OutCar);
    for (const Shot& s : leave) {
        if (s.progress <= 0.1f) {
            EXPECT_NEAR(std::fmod(s.doorYaw + 360, 360), 0, 0.01f) << s.progress;
        }
        // The state is one second long, so dt is also one frame's share of it. The extra frame
        // lets the one that crosses 30 % make its last turn.
        if (s.progress > 0.3f + dt) {
            EXPECT_FLOAT_EQ(s.doorYaw, leave.back().doorYaw) << "no more turning";
        }
    }
    // How far the door gets depends on the frames that fall between 10 % and 30 %, so the test
    // asks for a real opening and not for an exact angle.
    EXPECT_GT(leave.back().doorYaw, 1) << "opened some";
    EXPECT_TRUE(near(leave.back().position, handleAt)) << "beside the car again";

    // Shutting the door from outside, on foot and on the player camera again.
    const std::vector<Shot> shut = during(out, &Shot::car, Car::CloseDoor);
    ASSERT_FALSE(shut.empty());
    for (std::size_t i = 1; i < shut.size(); ++i) {  // from the step's first frame of its own
        EXPECT_TRUE(shut[i].footCam && !shut[i].chaseCam);
    }
    EXPECT_FALSE(st.model().getBool("DriveCar"));
    // The last transition of the graph needs more than 5.5; the value then stays at 6, and it is
    // DriveCar that is taken back.
    EXPECT_FLOAT_EQ(st.model().getFloat("CarStatus"), 6) << "left as the last step set it";
    const Shot& end = out.back();
    // No frame has run since the last shot, so the live scene and `end` describe the same moment.
    EXPECT_FALSE(st.driver().gettingOnCar);
    EXPECT_EQ(st.player().parent(), nullptr);
    EXPECT_TRUE(end.colliderOn && !end.kinematic && end.obstacleOn) << "physics back on";
    EXPECT_TRUE(end.closePlaying);
    const Vec3 upright = st.player().transform().eulerAngles();
    EXPECT_NEAR(std::fmod(upright.x + 360, 360), 0, 0.01f);
    EXPECT_NEAR(std::fmod(upright.z + 360, 360), 0, 0.01f);
    // The handle is turned 90 degrees about y on a car that is not turned, so the player is left
    // upright with a yaw of 90.
    EXPECT_NEAR(upright.y, yawOf(handle.transform().rotation()), 0.05f) << "keeps its yaw";
}

INSTANTIATE_TEST_SUITE_P(BothControlModes, CarSequence, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 1 ? "Keyboard" : "OnScreen"; });

class BikeSequence : public ::testing::TestWithParam<int> {};

TEST_P(BikeSequence, MountRideAndDismountOnTheModelsTimeWithCamerasAndStatus) {
    // The same vehicle body with a bike's record in place of the car's; the mount is a single
    // step, with no door to open or pull shut.
    Stage st(GetParam(), car("Bike", "bike"));
    SceneObject& root = *st.s.object("/Bike");
    const Vec3 handleAt = root.find("Handle")->transform().position();
    const float dt = st.dt();

    st.askIn();
    std::vector<Shot> in = run(st, root, 600, [](const Shot& s) { return s.bike == Bike::Sit; });
    st.letGo();
    ASSERT_EQ(in.back().bike, Bike::Sit);
    EXPECT_EQ(st.driver().playerCarStatus1, Car::Idle) << "the bike alone";
    // Frames before the request is taken are still Idle and still on foot, so the seat and physics
    // are checked only once the sequence runs.
    for (const Shot& s : during(in, &Shot::bike, Bike::Idle)) {
        EXPECT_TRUE(!s.going || (s.seated && !s.colliderOn && s.kinematic));
    }

    const std::vector<Shot> mount = during(in, &Shot::bike, Bike::GettingOn);
    ASSERT_FALSE(mount.empty());
    EXPECT_TRUE(near(mount.front().position, handleAt));
    EXPECT_EQ(mount.front().state, "Drive Bike");
    EXPECT_FALSE(root.getComponent<BikeRecord>()->driving());
    for (const Shot& s : mount)
        if (s.progress <= 0.4f) {
            EXPECT_TRUE(near(s.position, handleAt)) << "waits for 40 % of the mount";
        }
    EXPECT_NEAR(mount.size() * dt, 1.0f, 2.5f * dt);
    // More than the 1.5 at which the graph goes from the mount to the ride.
    EXPECT_FLOAT_EQ(st.model().getFloat("BikeStatus"), 2);

    // (2.5 s: the get-out button is taken 3 s after the get-in.)
    std::vector<Shot> ride = run(st, root, 150, [](const Shot& s) { return s.bike != Bike::Sit; });
    EXPECT_EQ(ride.back().bike, Bike::Sit);
    EXPECT_TRUE(!ride.back().footCam && ride.back().chaseCam && ride.back().status == VehicleStatus::kPlayer);
    const auto& camera = *st.s.get<VehicleCamera>("/Chase");
    EXPECT_EQ(camera.target(), &root);
    EXPECT_FLOAT_EQ(camera.distance(), 4);
    // This record lists "./Views/V1" alone, although the vehicle has two views.
    EXPECT_EQ(camera.switchViewCount(), 1u) << "the bike record's view setting";

    st.askOut();
    std::vector<Shot> out = run(st, root, 600, [](const Shot& s) { return s.bike == Bike::Idle; });
    st.letGo();
    ASSERT_EQ(out.back().bike, Bike::Idle);
    stillSeated(st, out, &Shot::bike, Bike::Sit);
    EXPECT_EQ(out.front().bike, Bike::GettingOff);
    EXPECT_EQ(out.front().status, VehicleStatus::kEngineOn);
    const std::vector<Shot> off = during(out, &Shot::bike, Bike::GettingOff);
    for (const Shot& s : off) {
        // Compares addresses to pass over the first shot, the frame in which the step was entered;
        // the camera changes from the next one on.
        if (&s != &off.front()) {
            EXPECT_TRUE(s.footCam && !s.chaseCam) << "the player camera from the step's own first frame";
        }
        if (s.progress <= 0.4f) {
            EXPECT_TRUE(near(s.position, off.front().position)) << s.progress;
        }
    }
    // 80 % of a one-second state is 48 frames, give or take 2.5.
    EXPECT_NEAR(off.size() * dt, 0.8f, 2.5f * dt) << "ends past 80 % of the dismount";
    EXPECT_FALSE(st.model().getBool("DriveBike"));
    EXPECT_FLOAT_EQ(st.model().getFloat("BikeStatus"), 3);
    EXPECT_FALSE(st.driver().gettingOnBike);
    EXPECT_EQ(st.player().parent(), nullptr);
    EXPECT_TRUE(out.back().colliderOn && !out.back().kinematic && out.back().obstacleOn);
    const Vec3 upright = st.player().transform().eulerAngles();
    EXPECT_NEAR(std::fmod(upright.x + 360, 360), 0, 0.01f);
    EXPECT_NEAR(std::fmod(upright.z + 360, 360), 0, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(BothControlModes, BikeSequence, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& p) { return p.param == 1 ? "Keyboard" : "OnScreen"; });

TEST(GettingOut, TheOnScreenButtonIsIgnoredWithinThreeSecondsOfGettingInAndTakenAfter) {
    Stage st(2, car());
    SceneObject& root = *st.s.object("/Car");
    st.askIn();
    // One second is enough to be on the way in and well inside the three seconds in which the
    // button is ignored.
    st.s.run(Seconds{1});
    st.askOut();
    EXPECT_TRUE(RFPSGameControl::driving) << "1 s after getting in: ignored";
    run(st, root, 600, [](const Shot& s) { return s.car == Car::Sit; });
    // Three one-second steps led to the seat, so with these two seconds the press below comes at
    // least 5 s after the get-in.
    st.s.run(Seconds{2});
    EXPECT_EQ(st.driver().playerCarStatus1, Car::Sit) << "the early press left the player seated";
    st.askOut();
    EXPECT_FALSE(RFPSGameControl::driving) << "3 s and more after getting in: taken";
    // The button restarts the walking graph, whose first state has to play for 1 s before the
    // player leaves. At 1.1 s that has happened, and the one-second climb out is still running.
    st.s.run(Seconds{1.1});
    EXPECT_EQ(st.driver().playerCarStatus1, Car::OutCar);
}

TEST(GettingIn, OnFootTheWalkerRestsWhileSeatedAndWalksAgainAfter) {
    // Begins with a comma because it is appended to the car's JSON. The ground box is 1 high and
    // centred at y -0.5, so its top is at y 0, where the player stands.
    const std::string walker = R"J(,
      {"name": "Ground", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "size": [40, 1, 40]}]})J";
    Stage st(1, car() + walker, "", R"J({"class": "FirstPersonWalker"},)J");
    st.s.run(Frames{2});
    ASSERT_TRUE(st.player().getComponent<FirstPersonWalker>()->enabled());
    SceneObject& root = *st.s.object("/Car");
    st.askIn();
    // Stops while the player is still climbing in, to see the walker already off before the seat
    // is reached.
    run(st, root, 600, [](const Shot& s) { return s.car == Car::inCar; });
    st.letGo();
    EXPECT_FALSE(st.player().getComponent<FirstPersonWalker>()->enabled());
    run(st, root, 600, [](const Shot& s) { return s.car == Car::Sit; });
    // A walker still running would move the player itself, and the player would drift from the
    // seat's origin.
    EXPECT_TRUE(near(st.player().transform().localPosition(), {}, 1e-3f)) << "the walker did not pull it off the seat";
    st.askOut();
    run(st, root, 600, [](const Shot& s) { return s.car == Car::Idle; });
    st.letGo();
    EXPECT_TRUE(st.player().getComponent<FirstPersonWalker>()->enabled());
}

// Which vehicle a handle trigger names: the nearest object above it with a record.
TEST(HandleTrigger, TheNearestRecordAboveTheTriggerNamesTheVehicle) {
    // `car` and `bike` are the sequences expected to start; the root with both records expects the
    // bike alone.
    struct Case {
        const char* what;
        std::string vehicles;
        const char* root;
        bool car, bike;
    } cases[] = {
        {"a car at the scene's root", car(), "/Car", true, false},
        {"a car inside a level group",
         R"J({"name": "Level 3", "children": [{"name": "Parked", "children": [)J" + car() + "]}]}",
         "/Level 3/Parked/Car", true, false},
        {"a root with both records: the bike wins", car("Both", "car bike"), "/Both", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage st(1, c.vehicles);
        st.askIn();
        // `gettingOnCar` and the references are read this early to catch which vehicle was chosen,
        // before the steps of the sequence begin to change things.
        st.s.run(Frames{2});  // a physics step sees the stay
        st.letGo();
        RFPSDriverControl& d = st.driver();
        SceneObject& root = *st.s.object(c.root);
        EXPECT_EQ(d.gettingOnCar, c.car);
        EXPECT_EQ(d.gettingOnBike, c.bike);
        EXPECT_EQ(d.handleTrigger.get(), root.find("Handle"));
        EXPECT_EQ(d.sitPoint.get(), root.find("Seat"));
        EXPECT_EQ(d.m_AIVehicle.get(), root.getComponent<VehicleStatus>());
        // Only the chosen record is compared; the other kind's reference is not part of what the
        // trigger promises.
        if (c.car) {
            EXPECT_EQ(d.carComponents.get(), root.getComponent<CarRecord>());
        }
        if (c.bike) {
            EXPECT_EQ(d.bikeComponents.get(), root.getComponent<BikeRecord>());
        }
        EXPECT_FALSE(st.s.active("/Get In"));
        st.s.run(Seconds{1});
        EXPECT_TRUE(st.player().parent() == root.find("Seat")) << "the sequence runs on that vehicle";
    }
}

TEST(HandleTrigger, ATriggerWithNoRecordAboveItLeavesTheButtonAndChangesNothing) {
    // The trigger has the same place, size and tag as a car's, so the player stands in it from the
    // start and the missing record is the one thing that differs.
    Stage st(1,
             R"J({"name": "Lamp Post", "children": [{"name": "Handle", "tag": "HandleTrigger", "position": [-2, 0, 0.5],
      "components": [{"class": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [2, 2, 2]}]}]})J");
    st.s.run(Frames{2});
    EXPECT_TRUE(st.s.active("/Get In")) << "shown while the player stands in it";
    st.askIn();
    // F is held for the whole second, so the request is there in each physics step and still has
    // to start nothing.
    st.s.run(Seconds{1});
    RFPSDriverControl& d = st.driver();
    EXPECT_FALSE(d.gettingOnCar || d.gettingOnBike);
    EXPECT_FALSE(d.handleTrigger.get());
    EXPECT_TRUE(st.s.active("/Get In"));
    EXPECT_EQ(d.object().parent(), nullptr);
    EXPECT_TRUE(d.object().getComponent<Collider>()->enabled());
}

TEST(HandleTrigger, AMissingVehicleManagerControlSingletonOrHolderLogsOnceAndStartsNothing) {
    struct Case {
        const char* leftOut;
        const char* line;
    } cases[] = {
        {"manager", "needs a VehicleManager"},
        {"controls", "needs the vehicle kit's DrivingControls"},
        {"holder", "found no RFPSGameControl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftOut);
        // Keyboard mode, since the on-screen request is made through the holder, which the third
        // case leaves out.
        Stage st(1, car(), c.leftOut);
        // Drops what the load and the first frame logged, so that the count below covers the held
        // request alone.
        st.s.log.clear();
        st.engine().input().setKey(KeyCode::F, true);
        // Two seconds are 120 frames with the key down inside the trigger; a message written on
        // each attempt would be counted many times.
        st.s.run(Seconds{2});
        RFPSDriverControl& d = st.driver();
        EXPECT_FALSE(d.gettingOnCar || d.gettingOnBike);
        EXPECT_EQ(d.object().parent(), nullptr);
        EXPECT_EQ(d.playerCarStatus1, Car::Idle);
        EXPECT_EQ(st.s.log.count(c.line), 1u) << "one line for the whole stay";
    }
}

}  // namespace
}  // namespace cb
