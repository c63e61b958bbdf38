#pragma once
// "TrafficSpawner": while enabled, keeps traffic cars driving loops of its waypoints.
//
// - Fields: "waypoints" (the loop, in driving order), "cars" (cars already in the scene for it to
//   drive), "carTemplates" (templates it spawns cars from, taken in turn), "carCount" (how many
//   spawned cars it keeps on the road, default 0), "cruiseSpeed" (km/h, default 40),
//   "spawnClearance" (metres a spawn point must be from every car it drives, default 8).
// - Taking a car: vehicle status 2, its record's driving flag set, and a TrafficDriver (added if
//   it has none) sent to the waypoint nearest ahead of it. A car the player is in (status 3) is
//   not taken.
// - While enabled, each frame: a car that is gone, or whose status is no longer 2, or whose
//   record's driving flag was cleared (someone got in) is given up; its driver lets go. Then, if
//   fewer than carCount spawned cars drive, one more is spawned at the next waypoint with room,
//   facing the waypoint after it (at most one a frame).
// - Disabled: every car it drives is parked (status 0: engine off, hand brake) and kept; enabling
//   again takes those back. The listed cars are taken at the first enabling only, so a car the
//   player drove away and left stays where the player left it.
// - Spawning needs the content library (an engine service); without it, or with an unknown
//   template, one line is logged and nothing is spawned. Fewer than two waypoints: one line
//   naming the object, and nothing drives.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace cb {

class TrafficDriver;

class TrafficSpawner : public Component {
public:
    // The cars it drives now, listed and spawned; drivenCar is null past the end.
    std::size_t drivenCount() const { return driven_.size(); }
    SceneObject* drivenCar(std::size_t index) const;
    std::size_t spawnedCount() const { return spawned_.size(); }
    std::vector<Ref<SceneObject>>& waypoints() { return waypoints_; }
    std::vector<Ref<SceneObject>>& cars() { return cars_; }
    void setCarCount(int count) { carCount_ = count; }

    void onEnabled() override;
    void onDisabled() override;
    void onTick() override;

private:
    bool take(SceneObject& car);
    bool drives(const SceneObject& car) const;
    void spawnOne();
    bool routeUsable();

    std::vector<Ref<SceneObject>> waypoints_;
    std::vector<Ref<SceneObject>> cars_;
    std::vector<TemplateRef> carTemplates_;
    int carCount_ = 0;
    float cruiseSpeed_ = 40.0f;
    float spawnClearance_ = 8.0f;

    std::vector<Ref<TrafficDriver>> driven_;  // the drivers at the wheels of its cars
    std::vector<Ref<SceneObject>> spawned_;   // the spawned ones among them
    std::vector<Ref<SceneObject>> parked_;    // what it parked when it was switched off
    bool tookListed_ = false;
    std::size_t nextSpawnPoint_ = 0;
    std::size_t nextTemplate_ = 0;
    bool warnedRoute_ = false;
    bool warnedSpawn_ = false;
    static const bool registered_;
};

}  // namespace cb
