/*
 * Catches the player and listed vehicles that drop below `depth` and returns them to a known pose.
 * `onStarted` records the director's handles and the fallback poses, `onTick` compares heights and
 * picks the pose, and `putBack` does the move. Vehicles are handled before the player, because a
 * vehicle's return decides whether the player is looked at in that tick.
 */
#include "level/WorldFloor.h"

#include "mission/MissionDirector.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

namespace {
const bool registered = registerClass<WorldFloor>(
    "WorldFloor", [](auto& c) { c.field("depth", &WorldFloor::depth).field("vehicles", &WorldFloor::vehicles); });

std::string where(Vec3 p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}
}  // namespace

void WorldFloor::onStarted() {
    // By now the director has shown the level and placed the player and the car on its markers.
    player_ = {};
    // Cleared first, so without a director these stay empty and the recorded poses are used.
    playerStart_ = {};
    car_ = {};
    carMarker_ = {};
    if (MissionDirector* director = MissionDirector::ofScene(engine())) {
        player_ = director->playerFigure();
        car_ = director->playerCar();
        carMarker_ = director->carMarker();
        playerStart_ = listEntry(*director, director->PlayerPositions, director->currentlevel, "PlayerPositions");
    }
    if (SceneObject* player = player_.get())
        playerPose_ = {player->transform().position(), player->transform().rotation()};
    vehiclePoses_.clear();
    for (const Ref<SceneObject>& ref : vehicles) {
        const SceneObject* vehicle = ref.get();
        // A missing vehicle still gets an entry, which keeps `vehiclePoses_[i]` matched to
        // `vehicles[i]`.
        vehiclePoses_.push_back(vehicle ? Pose{vehicle->transform().position(), vehicle->transform().rotation()}
                                        : Pose{});
    }
}

void WorldFloor::onTick() {
    bool vehicleBack = false;
    for (std::size_t i = 0; i < vehicles.size() && i < vehiclePoses_.size(); ++i) {
        SceneObject* vehicle = vehicles[i].get();
        // With `depth` at -5, a vehicle at y = -5 stays and one at -5.1 is returned. Inactive
        // vehicles are left alone.
        if (!vehicle || !vehicle->activeInHierarchy() || vehicle->transform().position().y >= depth) continue;
        // The marker's pose is read at the moment of return, not at the start. The car gets this
        // treatment only if it is listed in `vehicles`.
        const SceneObject* marker = vehicle == car_.get() ? carMarker_.get() : nullptr;
        putBack(*vehicle,
                marker ? Pose{marker->transform().position(), marker->transform().rotation()} : vehiclePoses_[i]);
        vehicleBack = true;
    }
    SceneObject* player = player_.get();
    // A seated player comes back with the vehicle it sits in (its walker is off while seated).
    if (!player || vehicleBack || !player->activeInHierarchy() || player->transform().position().y >= depth) return;
    // A player without a walker component still goes back; only a disabled walker stops it.
    if (const auto* walker = player->getComponent<FirstPersonWalker>(); walker && !walker->enabled()) return;
    const SceneObject* start = playerStart_.get();
    putBack(*player, start ? Pose{start->transform().position(), start->transform().rotation()} : playerPose_);
}

void WorldFloor::putBack(SceneObject& thing, const Pose& pose) {
    const Vec3 fell = thing.transform().position();
    thing.transform().setPosition(pose.position);
    thing.transform().setRotation(pose.rotation);
    // Without this reset a dynamic body would keep its falling speed after the move.
    if (Rigidbody* body = thing.getComponent<Rigidbody>(); body && !body->isKinematic()) {
        body->setVelocity({});
        body->setAngularVelocity({});
    }
    ++returns_;
    Log::info(thing.path(), " fell below the world at ", where(fell), "; put back at ", where(pose.position));
}

}  // namespace cb
