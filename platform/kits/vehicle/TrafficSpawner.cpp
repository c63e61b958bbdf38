/*
 * Keeps a set of cars driving one shared waypoint loop. A car comes in through take(), which sets
 * up its driver, status and record flag, and from then on driven_ holds a handle to its driver.
 * Each tick first drops the drivers that no longer count, then prunes spawned_ against what is
 * left, and only then decides whether to spawn one more. Disabling moves the cars still in traffic
 * from driven_ to parked_, and enabling passes them through take() again.
 */
#include "platform/kits/vehicle/TrafficSpawner.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/BikeRecord.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/TrafficDriver.h"
#include "platform/kits/vehicle/VehicleStatus.h"

namespace cb {

namespace {

void setDriving(SceneObject& car, bool driving) {
    if (CarRecord* record = car.getComponent<CarRecord>()) record->setDriving(driving);
    if (BikeRecord* record = car.getComponent<BikeRecord>()) record->setDriving(driving);
}

}  // namespace

const bool TrafficSpawner::registered_ = registerClass<TrafficSpawner>("TrafficSpawner", [](auto& c) {
    c.field("waypoints", &TrafficSpawner::waypoints_);
    c.field("cars", &TrafficSpawner::cars_);
    c.field("carTemplates", &TrafficSpawner::carTemplates_);
    c.field("carCount", &TrafficSpawner::carCount_);
    c.field("cruiseSpeed", &TrafficSpawner::cruiseSpeed_);
    c.field("spawnClearance", &TrafficSpawner::spawnClearance_);
});

// Counts only the waypoints that are set, so five entries with three empty ones still pass. The
// warning flag is cleared once the route is usable, so a route that breaks again is reported
// again.
bool TrafficSpawner::routeUsable() {
    const auto usable =
        std::count_if(waypoints_.begin(), waypoints_.end(), [](const Ref<SceneObject>& w) { return bool(w); });
    if (usable >= 2) {
        warnedRoute_ = false;
        return true;
    }
    if (!warnedRoute_)
        Log::warning("TrafficSpawner on ", object().path(), ": needs at least two waypoints, has ", usable);
    warnedRoute_ = true;
    return false;
}

// Status and driving flag are both set before the car joins driven_, because the tick gives up any
// driver that is not engaged().
bool TrafficSpawner::take(SceneObject& car) {
    VehicleStatus* status = car.getComponent<VehicleStatus>();
    if (!status) {
        Log::warning("TrafficSpawner on ", object().path(), ": car ", car.path(), " has no VehicleStatus; not driven");
        return false;
    }
    if (status->vehicleStatus() == VehicleStatus::kPlayer) return false;
    TrafficDriver* driver = car.getComponent<TrafficDriver>();
    if (!driver) driver = &car.addComponent<TrafficDriver>();
    // A driver given up earlier was disabled by the tick, so a reused one has to be switched on
    // again.
    driver->setEnabled(true);
    driver->setCruiseSpeed(cruiseSpeed_);
    const Transform& t = car.transform();
    Vec3 heading = t.forward();
    heading.y = 0;
    driver->setRoute(waypoints_, TrafficDriver::waypointAhead(waypoints_, t.position(), heading.normalized()));
    status->setVehicleStatus(VehicleStatus::kTraffic);
    setDriving(car, true);
    // A car listed twice, or already driven, gets the new route but no second entry, which keeps
    // drivenCount() right.
    if (!drives(car)) driven_.push_back(driver);
    return true;
}

bool TrafficSpawner::drives(const SceneObject& car) const {
    return std::any_of(driven_.begin(), driven_.end(),
                       [&](const Ref<TrafficDriver>& d) { return d && &d->object() == &car; });
}

SceneObject* TrafficSpawner::drivenCar(std::size_t index) const {
    if (index >= driven_.size()) return nullptr;
    TrafficDriver* driver = driven_[index].get();
    return driver ? &driver->object() : nullptr;
}

// An unusable route returns before parked_ and tookListed_ change, so a later enabling can still
// take those cars.
void TrafficSpawner::onEnabled() {
    if (!routeUsable()) return;
    // The cars it parked when it was switched off come back; the listed ones are taken once; a
    // car given up (the player took it) stays given up.
    for (const Ref<SceneObject>& car : parked_)
        if (SceneObject* o = car.get()) take(*o);
    parked_.clear();
    if (tookListed_) return;
    tookListed_ = true;
    for (const Ref<SceneObject>& car : cars_)
        if (SceneObject* o = car.get()) take(*o);
}

// Only engaged drivers are parked; a car someone has got into keeps its status. spawned_ is left
// alone, so spawned cars that are taken back still count toward carCount_.
void TrafficSpawner::onDisabled() {
    for (const Ref<TrafficDriver>& ref : driven_) {
        TrafficDriver* driver = ref.get();
        if (!driver || !driver->engaged()) continue;
        SceneObject& car = driver->object();
        if (VehicleStatus* status = car.getComponent<VehicleStatus>())
            status->setVehicleStatus(VehicleStatus::kEmptyOff);
        parked_.push_back(&car);
    }
    driven_.clear();
}

void TrafficSpawner::onTick() {
    // Give up what is gone or taken; erase_if keeps the capacity, so this allocates nothing.
    std::erase_if(driven_, [&](const Ref<TrafficDriver>& ref) {
        TrafficDriver* driver = ref.get();
        if (!driver || driver->object().destroyPending()) return true;
        if (driver->engaged()) return false;
        driver->setEnabled(false);
        return true;
    });
    // Must follow the pruning of driven_, which drives() reads. With carCount_ 3, a spawned car
    // lost to the player leaves two here, and the next line makes room for a replacement.
    std::erase_if(spawned_, [&](const Ref<SceneObject>& car) { return !car || !drives(*car.get()); });
    if (carCount_ > 0 && !carTemplates_.empty() && static_cast<int>(spawned_.size()) < carCount_ && routeUsable())
        spawnOne();
}

// Relies on the caller having checked that the route is usable and carTemplates_ is not empty,
// since both sizes are used as divisors.
void TrafficSpawner::spawnOne() {
    const ContentLibrary* library = engine().service<ContentLibrary>();
    if (!library) {
        if (!warnedSpawn_)
            Log::warning("TrafficSpawner on ", object().path(), ": no content library to spawn cars from");
        warnedSpawn_ = true;
        return;
    }
    // The next waypoint, in turn, with room round it.
    const std::size_t n = waypoints_.size();
    // One pass at most: if every waypoint is empty or crowded, nothing spawns and the next tick
    // tries again. The counter moves on for skipped points too; with 4 waypoints, a count of 5
    // gives index 1.
    for (std::size_t tries = 0; tries < n; ++tries) {
        const std::size_t index = nextSpawnPoint_++ % n;
        SceneObject* at = waypoints_[index].get();
        if (!at) continue;
        const Vec3 where = at->transform().position();
        const bool crowded = std::any_of(driven_.begin(), driven_.end(), [&](const Ref<TrafficDriver>& d) {
            return d && distance(d->transform().position(), where) < spawnClearance_;
        });
        if (crowded) continue;
        // Facing the next waypoint that is there.
        Vec3 facing = Vec3::forward();
        // Starts at 1 and stops before n, so a waypoint never faces itself; from index 3 of 4 the
        // first candidate is index 0.
        for (std::size_t k = 1; k < n; ++k)
            if (SceneObject* next = waypoints_[(index + k) % n].get()) {
                facing = next->transform().position() - where;
                break;
            }
        // Only the yaw matters, so a waypoint uphill does not tilt the car. A facing of (1, 0, 0)
        // gives 90 degrees.
        facing.y = 0;
        const TemplateRef& name = carTemplates_[nextTemplate_++ % carTemplates_.size()];
        SceneObject* car = library->spawn(engine(), name.name, nullptr, where,
                                          Quat::euler(0, std::atan2(facing.x, facing.z) * kRadToDeg, 0));
        if (!car) {
            if (!warnedSpawn_)
                Log::warning("TrafficSpawner on ", object().path(), ": cannot spawn car '", name.name, "'");
            warnedSpawn_ = true;
            return;
        }
        if (take(*car)) spawned_.push_back(car);
        return;
    }
}

}  // namespace cb
