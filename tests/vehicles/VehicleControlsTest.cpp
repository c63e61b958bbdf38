// The driving controls and screens: the 3 s request lock with the player model's graphs, the
// camera views, the gear label and rev needle, the big map's zoom and the far-clip switch.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/render/Camera.h"
#include "tests/level/LevelStage.h"
#include "vehicles/PlayerCamFar.h"
#include "vehicles/RFPSGameControl.h"
#include "vehicles/RFPSGameUI.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;

const char* kControls = R"J(
  {"name": "Model", "components": [{"class": "Animator"}]},
  {"name": "Views", "children": [{"name": "V1"}, {"name": "V2"}, {"name": "V3"}]},
  {"name": "Chase", "components": [{"class": "Camera"}, {"class": "VehicleCamera", "switchViews": "/Views/*"}]},
  {"name": "Controls", "components": [{"class": "RFPSGameControl", "Anim": "/Model", "vehicleCamera": "/Chase"}]})J";

// Follows one lock from start to end: a request is accepted and sets the timer to 3, requests one
// second later are ignored, and once the timer has run out a request to get out is accepted and
// brings the walking graph back.
TEST(DrivingControls, ARequestLocksTheNextForThreeSecondsAndSwapsTheModelsGraph) {
    LevelStage s(kControls, "");
    s.run(Frames{1});
    auto& controls = *s.get<RFPSGameControl>("/Controls");
    // The flag is static and so not tied to this stage; setting it here makes the later
    // EXPECT_TRUE prove that the request itself turned it on.
    RFPSGameControl::driving = false;
    controls.GetInVehicle();
    EXPECT_TRUE(RFPSGameControl::driving);
    EXPECT_FLOAT_EQ(controls.drivingTimer, 3.0f);
    EXPECT_EQ(s.get<Animator>("/Model")->controller().name, RFPSGameControl::kDrivingGraph);
    s.run(Seconds{1});
    controls.GetInVehicle();
    // This is the telling call of the pair: had the lock let it through, `driving` would now be
    // false. About 2 s of the lock are left here.
    controls.GetOutVehicle();
    EXPECT_TRUE(RFPSGameControl::driving) << "within 3 s both are ignored";
    // Together with the earlier second this makes 3.05 s, just past the lock, so the timer would
    // be near -0.05 if it were not stopped at 0.
    s.run(Seconds{2.05});
    EXPECT_FLOAT_EQ(controls.drivingTimer, 0.0f) << "never below 0";
    controls.GetOutVehicle();
    EXPECT_FALSE(RFPSGameControl::driving);
    EXPECT_EQ(s.get<Animator>("/Model")->controller().name, RFPSGameControl::kWalkingGraph);
}

// The controls' inputs are shared by every holder; a level starts with none of them held, whatever
// the level before it left (a level won with the gas, the wheel and the hand brake held).
TEST(DrivingControls, NothingTheButtonsHeldInOneLevelIsSeenInTheNext) {
    {
        // The first level lives in its own block so that it is torn down before the next is built.
        // What could leak between them is the static inputs, which outlive any one component.
        LevelStage won(kControls, "");
        won.run(Frames{1});
        auto& controls = *won.get<RFPSGameControl>("/Controls");
        // Every input gets a value other than its resting one, so each check below would fail if
        // that input were carried over.
        controls.VehicleAccelForward(1);
        controls.VehicleAccelBack(0.5f);
        controls.VehicleSteer(-1);
        controls.VehicleHandBrake(true);
        controls.VehicleShift(true);
        controls.Jumping();
        controls.GetInVehicle();
        won.run(Frames{1});
    }
    LevelStage next(kControls, "");
    next.run(Frames{1});
    EXPECT_EQ(RFPSGameControl::accelFwd, 0.0f);
    EXPECT_EQ(RFPSGameControl::accelBack, 0.0f);
    EXPECT_EQ(RFPSGameControl::steerAmount, 0.0f);
    EXPECT_FALSE(RFPSGameControl::brake);
    EXPECT_FALSE(RFPSGameControl::shift);
    EXPECT_FALSE(RFPSGameControl::jump);
    EXPECT_FALSE(RFPSGameControl::driving);
    // The timer is read through the new component, unlike the static inputs above: GetInVehicle()
    // in the first level started a lock, and the new level must not begin inside one.
    EXPECT_FLOAT_EQ(next.get<RFPSGameControl>("/Controls")->drivingTimer, 0.0f);
}

// Three views plus the chase view make four stops. From index 0, five presses give 1, 2, 3, then 0
// for the wrap, then 1 again, which shows that the cycle goes on after wrapping.
TEST(DrivingControls, TheCameraCyclesThroughItsViewsAndTheChaseView) {
    LevelStage s(kControls, "");
    s.run(Frames{1});
    auto& controls = *s.get<RFPSGameControl>("/Controls");
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        controls.CameraSwitch();
        seen.push_back(s.get<VehicleCamera>("/Chase")->switchIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
}

// The rows pair gearbox kind with state: an automatic in gear 1 at 0.5 shows N because it is
// barely moving, a manual shows N when its neutral flag is set even with gear 3 given, and gear 0
// shows R for both kinds.
TEST(Dashboard, TheGearLabelByGearbox) {
    struct Case {
        bool automatic, neutral;
        int gear;
        float speed;
        const char* text;
        Color color;
    } cases[] = {
        {true, false, 1, 0.5f, "N", {1, 1, 1, 1}}, {true, false, 0, 5, "R", {1, 0, 0, 1}},
        {true, false, 2, 30, "2", {0, 1, 0, 1}},   {false, true, 3, 40, "N", {1, 1, 1, 1}},
        {false, false, 4, 40, "4", {0, 1, 0, 1}},  {false, false, 0, 3, "R", {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const auto label = RFPSGameUI::gearLabel(c.automatic, c.neutral, c.gear, c.speed);
        EXPECT_EQ(label.text, c.text) << c.gear << " at " << c.speed;
        // Red and green are enough to tell the three colours apart: white is (1, 1), red is (1, 0)
        // and green is (0, 1).
        EXPECT_EQ(label.color.r, c.color.r);
        EXPECT_EQ(label.color.g, c.color.g);
    }
    // The first two points give 175 degrees over 3500, or 0.05 degrees per unit. At that slope
    // 9000 would reach 275, so the expected 90 shows the needle being stopped at its end.
    EXPECT_FLOAT_EQ(RFPSGameUI::needleAngle(3500), 0);
    EXPECT_FLOAT_EQ(RFPSGameUI::needleAngle(0), -175);
    EXPECT_FLOAT_EQ(RFPSGameUI::needleAngle(9000), 90);
}

// Sizes are negative in this scene. The zoom starts at -1150, a step of -100 takes it to -1250,
// and the limit of -1200 is applied by the next frame rather than by the call.
TEST(Maps, TheBigMapsZoomIsHeldToItsRangeFromTheNextFrame) {
    LevelStage s(R"J(
      {"name": "BigMapCam", "components": [{"class": "Camera", "orthographic": true, "orthographicSize": -1150}]},
      {"name": "BigMap"}, {"name": "MiniMap"}, {"name": "Dash"},
      {"name": "Screen", "components": [{"class": "RFPSGameUI",
        "panels": {"tachometer": "/Dash", "miniMap": "/MiniMap", "bigMap": "/BigMap"},
        "mapUI": {"bigMapView": "/BigMapCam"}}]})J",
                 "");
    s.run(Frames{1});
    auto& screen = *s.get<RFPSGameUI>("/Screen");
    auto& big = *s.get<Camera>("/BigMapCam");
    screen.ShowBigMap(true);
    EXPECT_TRUE(s.active("/BigMap"));
    EXPECT_FALSE(s.active("/MiniMap"));
    screen.MapSize(-100);
    // The value past the limit is checked on purpose: it pins down that MapSize() itself does not
    // clamp.
    EXPECT_FLOAT_EQ(big.orthographicSize(), -1250);
    s.run(Frames{1});
    EXPECT_FLOAT_EQ(big.orthographicSize(), -1200);
    screen.ShowBigMap(false);
    EXPECT_TRUE(s.active("/MiniMap"));
}

// The only difference between the two passes is whether the Chase object is active, which is how
// this scene says that the player is seated.
TEST(Maps, ClosingTheBigMapBringsBackOnlyTheControlsOfThePlayersState) {
    // On foot or seated (the chase camera on), the frame the big map closes in shows one control
    // set, never both, and the dashboard only while driving.
    for (const bool seated : {false, true}) {
        SCOPED_TRACE(seated ? "seated" : "on foot");
        LevelStage s(std::string(R"J(
          {"name": "BigMapCam", "components": [{"class": "Camera", "orthographic": true}]},
          {"name": "BigMap", "active": false}, {"name": "MiniMap"}, {"name": "Dash"}, {"name": "Foot"},
          {"name": "Drive"},
          {"name": "Chase", "active": )J") +
                         (seated ? "true" : "false") + R"J(,
            "components": [{"class": "Camera"}, {"class": "VehicleCamera"}]},
          {"name": "Vehicles", "components": [{"class": "VehicleManager", "vehicleCamera": "/Chase"}]},
          {"name": "Screen", "components": [{"class": "RFPSGameUI",
            "panels": {"tachometer": "/Dash", "miniMap": "/MiniMap", "bigMap": "/BigMap",
                       "playerControl": "/Foot", "vehicleControl": "/Drive"},
            "mapUI": {"bigMapView": "/BigMapCam"}}]})J",
                     "");
        s.run(Frames{2});
        auto& screen = *s.get<RFPSGameUI>("/Screen");
        EXPECT_EQ(s.active("/Foot"), !seated);
        EXPECT_EQ(s.active("/Drive"), seated);
        screen.ShowBigMap(true);
        // While the big map is open, both control sets and the dashboard are hidden whatever the
        // player's state, so closing it has to work out afresh which ones to show.
        EXPECT_FALSE(s.active("/Foot"));
        EXPECT_FALSE(s.active("/Drive"));
        EXPECT_FALSE(s.active("/Dash"));
        // A full frame passes with the map open, so closing it is tested from a settled state and
        // not just as the undo of a call made in the same frame.
        s.run(Frames{1});
        screen.ShowBigMap(false);
        EXPECT_TRUE(s.active("/MiniMap"));
        EXPECT_EQ(s.active("/Foot"), !seated) << "before any frame has run";
        EXPECT_EQ(s.active("/Drive"), seated);
        EXPECT_EQ(s.active("/Dash"), seated);
    }
}

// Far starts inactive, so the first setActive(true) is what triggers the change. No frame is run
// between the switches and the checks, because the enable and disable hooks act at once.
TEST(PlayerCamFar, TheFirstPersonCameraDrawsNothingWhileShownAndFarAgainUnlessItIsOff) {
    LevelStage s(R"J(
      {"name": "Eye", "components": [{"class": "Camera"}]},
      {"name": "Far", "active": false, "components": [{"class": "PlayerCamFar", "FPSCam": "/Eye"}]})J",
                 "");
    s.run(Frames{1});
    SceneObject& far = *s.object("/Far");
    auto& eye = *s.get<Camera>("/Eye");
    far.setActive(true);
    EXPECT_FLOAT_EQ(eye.farClipPlane(), 0);
    far.setActive(false);
    EXPECT_FLOAT_EQ(eye.farClipPlane(), 300);
    far.setActive(true);
    // The eye goes off while its far clip is 0, so the hook that runs when Far is hidden next
    // finds an inactive camera and leaves it alone.
    s.object("/Eye")->setActive(false);
    far.setActive(false);
    EXPECT_FLOAT_EQ(eye.farClipPlane(), 0) << "an inactive camera keeps its far clip at 0";
}

}  // namespace
}  // namespace cb
