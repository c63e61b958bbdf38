/*
 * Drives a vehicle in traffic status round a looping route by sending its VehicleController a
 * fresh set of inputs from the tick. Each tick finds the parts, checks the status and the driver,
 * picks a waypoint, then turns the angle to it into steering and a wanted speed. A periodic ray
 * ahead can cut that speed to 0. When there is no driver or no waypoint, hold() sends the hand
 * brake alone. In any other status the tick sends nothing, leaving the controller to others.
 */
#include "platform/kits/vehicle/TrafficDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/BikeRecord.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/VehicleController.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

namespace {

constexpr float kFullLockDegrees = 35.0f;  // the angle to the waypoint that gives full lock
constexpr float kFrontHeight = 0.5f;       // the sight ray's height above the vehicle's origin

// Degrees from +z towards +x: (1, 0, 0) gives 90.
float yawOf(Vec3 v) { return std::atan2(v.x, v.z) * kRadToDeg; }

}  // namespace

const bool TrafficDriver::registered_ = registerClass<TrafficDriver>("TrafficDriver", [](auto& c) {
    c.field("route", &TrafficDriver::route_);
    c.field("nextWaypoint", &TrafficDriver::next_);
    c.field("cruiseSpeed", &TrafficDriver::cruiseSpeed_);
    c.field("arriveDistance", &TrafficDriver::arriveDistance_);
    c.field("lookAhead", &TrafficDriver::lookAhead_);
});

void TrafficDriver::setRoute(std::span<const Ref<SceneObject>> route, std::size_t first) {
    route_.assign(route.begin(), route.end());
    // The empty test comes first because size() - 1 would wrap round on an empty route. A first of
    // 9 on a route of 4 becomes 3.
    next_ = route_.empty() ? 0 : static_cast<int>(std::min(first, route_.size() - 1));
    reached_ = 0;
    warned_ = false;
}

// Finds the nearest waypoint in front of the position, falling back to the nearest of all when
// none is in front. Distances are flat, ignoring height. Empty entries are skipped, and a route
// with nothing usable gives 0, so the caller can't take the result as proof of a waypoint.
std::size_t TrafficDriver::waypointAhead(std::span<const Ref<SceneObject>> route, Vec3 position, Vec3 heading) {
    std::size_t best = 0, bestAhead = route.size();
    float bestDistance = 1e30f, bestAheadDistance = 1e30f;
    for (std::size_t i = 0; i < route.size(); ++i) {
        const SceneObject* w = route[i].get();
        if (!w) continue;
        Vec3 to = w->transform().position() - position;
        to.y = 0;
        const float d = to.length();
        if (d < bestDistance) bestDistance = d, best = i;
        if (dot(to, heading) > 0 && d < bestAheadDistance) bestAheadDistance = d, bestAhead = i;
    }
    return bestAhead < route.size() ? bestAhead : best;
}

// Looks the parts up once. The tick retries the controller and the status when they are empty, but
// the two records are not searched for again.
void TrafficDriver::bindParts() {
    if (bound_) return;
    bound_ = true;
    controller_ = getComponent<VehicleController>();
    status_ = getComponent<VehicleStatus>();
    carRecord_ = getComponent<CarRecord>();
    bikeRecord_ = getComponent<BikeRecord>();
}

void TrafficDriver::onStarted() { bindParts(); }

bool TrafficDriver::engaged() {
    // Binds here too, since the question may come before onStarted() has run.
    bindParts();
    const VehicleStatus* status = status_.get();
    return status && status->vehicleStatus() == VehicleStatus::kTraffic && hasDriver();
}

void TrafficDriver::onDisabled() {
    // No more ticks will come to steer or brake, so the hand brake goes on as the last word.
    if (VehicleController* controller = controller_.get()) hold(*controller);
}

bool TrafficDriver::hasDriver() const {
    if (const CarRecord* car = carRecord_.get()) return car->driving();
    if (const BikeRecord* bike = bikeRecord_.get()) return bike->driving();
    return true;  // no record: nobody can climb in to clear it
}

void TrafficDriver::hold(VehicleController& controller) {
    VehicleInputs brakes;
    brakes.handBrake = true;
    controller.setTrafficInputs(brakes);
}

// Casts at most once per kBlockCheckInterval and answers from blocked_ in between. A lookAhead of
// 0 or less turns the check off.
bool TrafficDriver::checkBlocked(float dt) {
    if (lookAhead_ <= 0) return false;
    sinceCheck_ += dt;
    if (sinceCheck_ < kBlockCheckInterval) return blocked_;
    sinceCheck_ = 0;
    PhysicsSystem* physics = engine().service<PhysicsSystem>();
    if (!physics) return blocked_ = false;
    const Transform& t = transform();
    Vec3 heading = t.forward();
    heading.y = 0;
    heading = heading.normalized();
    RaycastOptions options;
    // The ray starts within the vehicle's own bounds, so the body's collider is left out of the
    // cast.
    if (const Rigidbody* body = getComponent<Rigidbody>()) options.ignore = body->bodyCollider();
    const auto hit = physics->raycast(t.position() + Vec3{0, kFrontHeight, 0}, heading, lookAhead_, options);
    // Its own further colliders (a bumper, a door) do not count.
    blocked_ = hit && hit->collider && !hit->collider->object().isDescendantOf(object()) &&
               &hit->collider->object() != &object();
    return blocked_;
}

void TrafficDriver::onTick() {
    bindParts();
    VehicleController* controller = controller_.get();
    if (!controller) {
        if (!controller_) controller_ = getComponent<VehicleController>();
        controller = controller_.get();
        if (!controller) {
            if (!warned_) Log::warning("TrafficDriver on ", object().path(), ": no VehicleController to drive");
            warned_ = true;
            return;
        }
    }
    if (!status_) status_ = getComponent<VehicleStatus>();
    const VehicleStatus* status = status_.get();
    if (!status || status->vehicleStatus() != VehicleStatus::kTraffic) return;
    if (!hasDriver()) {
        hold(*controller);
        return;
    }

    // The next waypoint that is there, at most once round.
    SceneObject* waypoint = nullptr;
    // Passes over destroyed waypoints. The try count stops the loop when all are gone, and the
    // range check covers a nextWaypoint field set outside the route.
    for (std::size_t tries = 0; tries < route_.size() && !waypoint; ++tries) {
        if (next_ < 0 || static_cast<std::size_t>(next_) >= route_.size()) next_ = 0;
        waypoint = route_[static_cast<std::size_t>(next_)].get();
        if (!waypoint) next_ = (next_ + 1) % static_cast<int>(route_.size());
    }
    if (!waypoint) {
        if (!warned_) Log::warning("TrafficDriver on ", object().path(), ": no waypoints to drive to");
        warned_ = true;
        hold(*controller);
        return;
    }

    const Transform& t = transform();
    Vec3 to = waypoint->transform().position() - t.position();
    to.y = 0;
    if (to.length() <= arriveDistance_) {
        ++reached_;
        // Wraps from the last waypoint to the first; a route of one keeps returning to it.
        next_ = (next_ + 1) % static_cast<int>(route_.size());
        return;  // steer for the new one next frame
    }
    Vec3 heading = t.forward();
    heading.y = 0;
    const float turn = deltaAngle(yawOf(heading), yawOf(to));

    VehicleInputs in;
    // A waypoint 17.5 degrees off gives half lock.
    in.steer = std::clamp(turn / kFullLockDegrees, -1.0f, 1.0f);
    // 3.6 turns km/h into m/s, and the speed falls to 40% at 90 degrees or more. A cruiseSpeed of
    // 36 is 10 m/s straight ahead and 7 m/s at 45 degrees off.
    float wanted = cruiseSpeed_ / 3.6f * (1.0f - 0.6f * std::min(1.0f, std::fabs(turn) / 90.0f));
    if (checkBlocked(engine().time().deltaTime())) wanted = 0;
    const float speed = controller->forwardSpeed();
    // Between 0.5 m/s under and 1 m/s over the wanted speed neither pedal is pressed, which keeps
    // the vehicle from flicking between them. Wanting 7 m/s, a speed of 5 gives accelForward 0.67
    // and a speed of 9 gives accelBack 0.4. The lower clamps stop small errors from giving a press
    // too faint to matter.
    if (speed < wanted - 0.5f) in.accelForward = std::clamp((wanted - speed) / 3.0f, 0.3f, 1.0f);
    else if (speed > wanted + 1.0f) in.accelBack = std::clamp((speed - wanted) / 5.0f, 0.2f, 1.0f);
    // The exact comparison works because a blocked road assigns 0 outright. The hand brake waits
    // until the vehicle has almost stopped.
    if (wanted == 0 && std::fabs(speed) < 0.5f) in.handBrake = true;
    controller->setTrafficInputs(in);
}

}  // namespace cb
