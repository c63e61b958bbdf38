// Traffic: cars the spawner takes or spawns drive loops of its waypoints on a real floor, stop
// when it is switched off, and are given up when someone gets in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/TrafficDriver.h"
#include "platform/kits/vehicle/TrafficSpawner.h"
#include "platform/kits/vehicle/VehicleController.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

// A 60 x 60 m square of waypoints, driven anticlockwise seen from above; one car waiting at
// its first corner facing the second, and a template to spawn more from.
std::string trafficScene(int carCount, bool enabled = true) {
    // carCount is the number to spawn on top of the listed car: 1 gives two driven cars, 0 leaves
    // just /Parked.
    return std::string("[") + kKitFloor + R"J(,
      {"name": "W0", "position": [0, 0, 0]}, {"name": "W1", "position": [0, 0, 60]},
      {"name": "W2", "position": [60, 0, 60]}, {"name": "W3", "position": [60, 0, 0]},
      )J" + kitCar("Parked", 0, -2) +
           R"J(,
      {"name": "Player", "components": [{"class": "TrafficSpawner", "enabled": )J" +
           (enabled ? "true" : "false") +
           R"J(, "waypoints": ["/W0", "/W1", "/W2", "/W3"], "cars": ["/Parked"],
        "carTemplates": ["TrafficCar"], "carCount": )J" +
           std::to_string(carCount) + R"J(, "cruiseSpeed": 40}]}])J";
}

// The key has to match the name in the scene's carTemplates list, or the spawner has nothing to
// spawn from.
KitScene::Templates trafficTemplates() { return {{"TrafficCar", kitCar("TrafficCar")}}; }

// How far a point lies from the square's outline, on the ground.
float offRoute(Vec3 p) {
    // Clamping gives the nearest point of the filled square and leaves an inside point unchanged.
    // Inside, the answer is the distance to the closest side: (58, 30) gives 2. Outside, it is the
    // distance to the clamped point: (63, 64) clamps to (60, 60) and gives hypot(3, 4) = 5. Height
    // is ignored.
    const float inX = std::clamp(p.x, 0.0f, 60.0f), inZ = std::clamp(p.z, 0.0f, 60.0f);
    const float toEdge = std::min({std::fabs(p.x), std::fabs(p.x - 60), std::fabs(p.z), std::fabs(p.z - 60)});
    const bool inside = p.x == inX && p.z == inZ;
    return inside ? toEdge : std::hypot(p.x - inX, p.z - inZ);
}

TEST(TrafficSpawner, KeepsCarsDrivingLapsOfItsWaypoints) {
    KitScene scene(trafficScene(1), trafficTemplates());
    auto* spawner = scene.component<TrafficSpawner>("/Player");
    ASSERT_NE(spawner, nullptr);
    // The spawner gets a few frames to take the listed car and spawn the other before they are
    // counted.
    scene.run(Seconds{0.1});
    ASSERT_EQ(spawner->drivenCount(), 2u) << "the listed car and one spawned";
    EXPECT_EQ(spawner->spawnedCount(), 1u);
    float worst = 0;
    // The worst distance is gathered while the cars drive, since a car could leave the route and
    // be back on it by the end. The count is read again in the callback because the set of driven
    // cars can change.
    scene.run(Seconds{40}, [&] {
        for (std::size_t i = 0; i < spawner->drivenCount(); ++i)
            worst = std::max(worst, offRoute(spawner->drivenCar(i)->transform().position()));
    });
    EXPECT_LT(worst, 12.0f) << "the cars keep to the loop, corners cut a little";
    for (std::size_t i = 0; i < spawner->drivenCount(); ++i) {
        SceneObject* car = spawner->drivenCar(i);
        ASSERT_TRUE(car);
        auto* driver = car->getComponent<TrafficDriver>();
        ASSERT_NE(driver, nullptr);
        // Five is more than the four corners, so a car has to come round to a corner again. A lap
        // of 240 m in 40 s needs an average of 6 m/s, or 21.6 km/h.
        EXPECT_GE(driver->waypointsReached(), 5) << car->path() << ": more than a lap of 240 m in 40 s";
        EXPECT_EQ(car->getComponent<VehicleStatus>()->vehicleStatus(), VehicleStatus::kTraffic);
        EXPECT_TRUE(car->getComponent<CarRecord>()->driving());
        EXPECT_GT(car->getComponent<VehicleStatus>()->speed(), 10.0f);
    }
}

TEST(TrafficSpawner, SwitchedOffItParksItsCarsAndOnAgainTheyDriveOn) {
    // With nothing to spawn, /Parked is the one car the spawner drives, so its status alone shows
    // what switching does.
    KitScene scene(trafficScene(0), trafficTemplates());
    auto* spawner = scene.component<TrafficSpawner>("/Player");
    SceneObject* car = scene.object("/Parked");
    auto* status = car->getComponent<VehicleStatus>();
    scene.run(Seconds{5});
    EXPECT_GT(status->speed(), 10.0f);
    spawner->setEnabled(false);
    // No frame runs between the switch and this check, so the status has to change within
    // setEnabled itself. The same holds for switching on again below.
    EXPECT_EQ(status->vehicleStatus(), VehicleStatus::kEmptyOff);
    scene.run(Seconds{4});
    EXPECT_LT(status->speed(), 1.0f) << "parked on the hand brake";
    const Vec3 parkedAt = car->transform().position();
    // A low speed could still be a slow creep, so the position is compared over two more seconds
    // as well.
    scene.run(Seconds{2});
    EXPECT_LT(distance(car->transform().position(), parkedAt), 0.2f);
    spawner->setEnabled(true);
    EXPECT_EQ(status->vehicleStatus(), VehicleStatus::kTraffic);
    scene.run(Seconds{4});
    EXPECT_GT(status->speed(), 10.0f);
}

TEST(TrafficSpawner, ACarSomeoneGetsIntoIsGivenUpAndReplaced) {
    KitScene scene(trafficScene(1), trafficTemplates());
    auto* spawner = scene.component<TrafficSpawner>("/Player");
    scene.run(Seconds{3});
    ASSERT_EQ(spawner->spawnedCount(), 1u);
    // The spawned car is picked, not the listed one, because spawnedCount leaves listed cars out.
    // Losing it would bring that count to 0, so a later 1 proves a replacement.
    SceneObject* taken = nullptr;
    for (std::size_t i = 0; i < spawner->drivenCount(); ++i)
        if (spawner->drivenCar(i) != scene.object("/Parked")) taken = spawner->drivenCar(i);
    ASSERT_NE(taken, nullptr);
    // Climbing in clears the record's driving flag; the traffic driver brakes at once.
    taken->getComponent<CarRecord>()->setDriving(false);
    // The given-up car must stay in the scene, since its status is read through the same pointer
    // after these three seconds. It brakes to a stop where it is and is not removed.
    scene.run(Seconds{3});
    EXPECT_LT(taken->getComponent<VehicleStatus>()->speed(), 1.0f);
    for (std::size_t i = 0; i < spawner->drivenCount(); ++i) EXPECT_NE(spawner->drivenCar(i), taken);
    // The count is of spawned cars still driven, not of all spawned so far: the taken car drops
    // out, the new one comes in, and the total with /Parked is two again.
    EXPECT_EQ(spawner->spawnedCount(), 1u) << "another spawned in its place";
    EXPECT_EQ(spawner->drivenCount(), 2u);
}

TEST(TrafficSpawner, TooFewWaypointsLogsOnceAndDrivesNothing) {
    LogCapture capture;
    KitScene scene(std::string("[") + kKitFloor + "," + kitCar("Parked") + R"J(,
      {"name": "W0"}, {"name": "Player", "components": [{"class": "TrafficSpawner", "waypoints": ["/W0"],
        "cars": ["/Parked"]}]}])J");
    scene.run(Seconds{1});
    EXPECT_EQ(capture.count("TrafficSpawner on /Player: needs at least two waypoints"), 1u);
    // The listed car keeps its empty status, so the spawner gives up before taking any car and
    // doesn't leave one half handed over.
    EXPECT_EQ(scene.component<VehicleStatus>("/Parked")->vehicleStatus(), VehicleStatus::kEmptyOff);
}

}  // namespace
}  // namespace cb::test
