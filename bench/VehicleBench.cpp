// Driving in whole engine frames: the player's car driven round the yard with the vehicle camera
// and the dashboard and maps updated, among 20 traffic cars on a loop, all on real physics;
// against an empty frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/kits/vehicle/CarController.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/DrivingControls.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicles/RFPSGameControl.h"
#include "vehicles/RFPSGameUI.h"

namespace {

using cb::Vec3;
// One step of a 60 Hz display, so the 300 warm-up frames below cover 5 seconds of game time.
constexpr double kFrame = 1.0 / 60.0;

// Builds one drivable car, used for the traffic and for the player alike, so each costs the same
// to simulate. The box is 1.4 high and centred 0.7 up, which puts its underside level with the
// object's own position: a car placed at height 0 stands on the ground instead of starting inside
// it. The engine owns the object; callers only keep its address.
cb::SceneObject& carAt(cb::Engine& engine, const char* name, Vec3 at, float yaw) {
    cb::SceneObject& car = engine.createObject(name);
    car.transform().setPosition(at);
    car.transform().setEulerAngles({0, yaw, 0});
    auto& body = car.addComponent<cb::BoxCollider>();
    body.setSize({1.8f, 1.4f, 4.2f});
    body.setCenter({0, 0.7f, 0});
    car.addComponent<cb::Rigidbody>();
    car.addComponent<cb::VehicleStatus>();
    car.addComponent<cb::CarRecord>();
    car.addComponent<cb::CarController>();
    return car;
}

void driveWithTraffic(benchmark::State& state) {
    const int kTraffic = static_cast<int>(state.range(0));
    cb::Engine engine;
    cb::SceneObject& ground = engine.createObject("Ground");
    // The slab is 1 thick and centred half a unit down, so its top face lies at height 0, where
    // the cars are placed.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<cb::BoxCollider>().setSize({400, 1, 400});

    // The loop the traffic drives, and the traffic on it, spaced along its four sides.
    cb::SceneObject& spawnerObject = engine.createObject("Traffic");
    spawnerObject.setActive(false);  // takes its cars when shown, with its loop filled in
    auto& traffic = spawnerObject.addComponent<cb::TrafficSpawner>();
    // Listed in driving order: each corner leads to the next and the last back to the first,
    // giving four sides of 180.
    const Vec3 corners[] = {{-90, 0, -90}, {90, 0, -90}, {90, 0, 90}, {-90, 0, 90}};
    for (const Vec3& c : corners) {
        cb::SceneObject& w = engine.createObject("Waypoint");
        w.transform().setPosition(c);
        traffic.waypoints().push_back(&w);
    }
    for (int i = 0; i < kTraffic; ++i) {
        const int side = i % 4;
        // Cars are dealt to the four sides in turn, and i / 4, a whole-number division, is the
        // place in the row. With 20 cars there are (20 + 3) / 4 = 5 to a side, at -70, -42, -14,
        // 14 and 42 from its middle, 28 apart. Rounding the row length up keeps the offset below
        // 70, clear of the corners at 90, where cars of two sides would meet.
        const float along = -70.0f + 140.0f * static_cast<float>(i / 4) / static_cast<float>((kTraffic + 3) / 4);
        const Vec3 from = corners[side];
        const Vec3 to = corners[(side + 1) % 4];
        const Vec3 dir = (to - from).normalized();
        const Vec3 at = (from + to) * 0.5f + dir * along;
        // Yaw 0 faces +z, hence x before z, and the factor turns radians into degrees. The first
        // side runs along +x, so its cars get atan2(1, 0), which is 90 degrees; the second runs
        // along +z and gets 0.
        const float yaw = std::atan2(dir.x, dir.z) * 57.29578f;
        traffic.cars().push_back(&carAt(engine, "Traffic Car", at, yaw));
    }

    spawnerObject.setActive(true);

    // The player's car, driven by the kit's controls in a wide circle inside the loop.
    cb::SceneObject& mine = carAt(engine, "Player Car", {0, 0, 0}, 0);
    mine.getComponent<cb::VehicleStatus>()->setVehicleStatus(cb::VehicleStatus::kPlayer);
    mine.getComponent<cb::CarController>()->setMaxSpeed(40);  // a 30 m circle: it stays on the yard
    cb::SceneObject& controlObject = engine.createObject("Vehicles");
    auto& controls = controlObject.addComponent<cb::DrivingControls>();
    controls.setControlMode(cb::DrivingControls::kOnScreen);
    // Throttle and steering are set once and held for the whole run, so the measured frames all do
    // the same kind of driving.
    controls.vehicleAccelForward(0.6f);
    controls.vehicleSteer(0.15f);

    // The cameras and the screens a driver sees.
    cb::SceneObject& foot = engine.createObject("Foot Camera");
    foot.addComponent<cb::Camera>();
    auto& footCamera = foot.addComponent<cb::PlayerCamera>();
    footCamera.setTarget(&mine);
    footCamera.setEnabled(false);
    cb::SceneObject& chaseObject = engine.createObject("Vehicle Camera");
    chaseObject.addComponent<cb::Camera>();
    auto& chase = chaseObject.addComponent<cb::VehicleCamera>();
    chase.setTarget(&mine);
    controlObject.addComponent<cb::VehicleManager>().setCameras(&footCamera, &chase);
    controlObject.addComponent<cb::RFPSGameControl>().controlMode = 2;
    cb::SceneObject& dash = engine.createObject("Dashboard");
    auto& speed = engine.createObject("Speed", &dash).addComponent<cb::Text>();
    auto& gear = engine.createObject("Gear", &dash).addComponent<cb::Text>();
    auto& needle = engine.createObject("Needle", &dash).addComponent<cb::Image>();
    auto& bar = engine.createObject("Shift Bar", &dash).addComponent<cb::Image>();
    cb::SceneObject& mini = engine.createObject("Mini Map");
    cb::SceneObject& big = engine.createObject("Big Map");
    big.setActive(false);
    auto& miniView = engine.createObject("Mini Map Camera").addComponent<cb::Camera>();
    auto& bigView = engine.createObject("Big Map Camera").addComponent<cb::Camera>();
    auto& screen = controlObject.addComponent<cb::RFPSGameUI>();
    screen.panels.tachometer = &dash;
    screen.panels.miniMap = &mini;
    screen.panels.bigMap = &big;
    screen.mapUI.miniMapView = &miniView;
    screen.mapUI.bigMapView = &bigView;
    screen.vehicleUI = {&needle, &bar, &speed, &gear};

    for (int f = 0; f < 300; ++f) engine.runFrame(kFrame);  // up to speed, every car taken
    // A car that was not taken would make the frame look cheaper than it is, so the run is
    // reported as an error instead of timed.
    if (traffic.drivenCount() != static_cast<std::size_t>(kTraffic)) {
        state.SkipWithError(("the traffic drives " + std::to_string(traffic.drivenCount()) + " cars").c_str());
        return;
    }
    // Read after the warm-up, so what building the scene and the first frames allocate stays out
    // of the figure.
    const std::uint64_t before = cb::allocationCount();
    for (auto _ : state) engine.runFrame(kFrame);
    state.counters["allocs_per_frame"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
    // The two flags together give time divided by iterations times cars, the player's car
    // included. A frame of 210 microseconds with 20 traffic cars shows as 10 microseconds per car.
    state.counters["per_car"] =
        benchmark::Counter(kTraffic + 1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The last two counters are readings, not costs: they show whether the player's car was really
    // moving and still at ground height when the run ended.
    state.counters["speed_kmh"] = mine.getComponent<cb::VehicleStatus>()->speed();
    state.counters["height"] = mine.transform().position().y;
}
BENCHMARK(driveWithTraffic)->Name("vehicles/drive")->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
