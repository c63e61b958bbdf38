#pragma once
// "TrafficDriver": the traffic AI at the wheel of one car or bike: drives it round a loop of
// waypoints through its VehicleController. A TrafficSpawner puts one on each car it takes;
// content may place one too.
//
// - Fields: "route" (waypoint objects, driven to in order and round again), "nextWaypoint" (the
//   index it drives to), "cruiseSpeed" (km/h, default 40), "arriveDistance" (metres from a
//   waypoint, on the ground plane, that count as reached, default 5), "lookAhead" (metres ahead
//   it checks for something in the way, default 8; 0 switches the check off).
// - It drives only while the vehicle status is 2 (traffic); otherwise it gives nothing. While the
//   vehicle's record (CarRecord or BikeRecord, when it has one) has its driving flag clear, it
//   holds the vehicle on the brakes: someone is climbing in.
// - Each frame: steer toward the waypoint (full lock at the controller's steer angle), aim for
//   the cruise speed, slower the sharper the turn ahead, stop for anything solid within
//   lookAhead (a ray from the front, checked every kBlockCheckInterval game seconds).
// - No VehicleController on its object: one line naming the object; nothing is driven. An empty
//   route or waypoint: one line, and the vehicle is held on the brakes.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace cb {

class VehicleController;
class VehicleStatus;
class CarRecord;
class BikeRecord;
struct VehicleInputs;

class TrafficDriver : public Component {
public:
    static constexpr float kBlockCheckInterval = 0.2f;

    // A new route, driving first to `first` (held to the route).
    void setRoute(std::span<const Ref<SceneObject>> route, std::size_t first);
    std::span<const Ref<SceneObject>> route() const { return route_; }
    int nextWaypoint() const { return next_; }
    // How many waypoints it has reached since its route was set.
    int waypointsReached() const { return reached_; }
    float cruiseSpeed() const { return cruiseSpeed_; }
    void setCruiseSpeed(float kmh) { cruiseSpeed_ = kmh; }
    bool blocked() const { return blocked_; }
    // At the wheel for real: the vehicle status is 2 and the record's driving flag is set.
    bool engaged();

    // The index of the waypoint nearest `position` that lies ahead of `heading` (the nearest one
    // of all when none does); 0 for an empty route.
    static std::size_t waypointAhead(std::span<const Ref<SceneObject>> route, Vec3 position, Vec3 heading);

    void onStarted() override;
    void onTick() override;
    // Letting go of the wheel leaves the vehicle on the brakes, not on its last throttle.
    void onDisabled() override;

private:
    bool hasDriver() const;
    // Looks its vehicle's parts up once (a spawner may ask before the driver has started).
    void bindParts();
    bool checkBlocked(float dt);
    void hold(VehicleController& controller);

    std::vector<Ref<SceneObject>> route_;
    int next_ = 0;
    float cruiseSpeed_ = 40.0f;
    float arriveDistance_ = 5.0f;
    float lookAhead_ = 8.0f;

    Ref<VehicleController> controller_;
    Ref<VehicleStatus> status_;
    Ref<CarRecord> carRecord_;
    Ref<BikeRecord> bikeRecord_;
    bool bound_ = false;
    int reached_ = 0;
    float sinceCheck_ = kBlockCheckInterval;
    bool blocked_ = false;
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
