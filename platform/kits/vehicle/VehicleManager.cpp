/*
 * Registers the camera holder, finds the scene's instance on demand and settles which camera is on
 * at the start and after a cut scene.
 */
#include "platform/kits/vehicle/VehicleManager.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleCamera.h"

namespace cb {

const bool VehicleManager::registered_ = registerClass<VehicleManager>("VehicleManager", [](auto& c) {
    c.field("playerCamera", &VehicleManager::playerCamera_);
    c.field("vehicleCamera", &VehicleManager::vehicleCamera_);
    c.op("restorePlayerCamera", &VehicleManager::restorePlayerCamera);
});

VehicleManager* VehicleManager::instance() {
    // One handle serves the whole process. It is tested on every call, and a search that finds
    // nothing leaves it empty, so the next call searches again.
    static Ref<VehicleManager> cached;
    if (VehicleManager* found = cached.get()) return found;
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    VehicleManager* found = engine->scene().findFirst<VehicleManager>(true);
    cached = found;
    return found;
}

void VehicleManager::onStarted() {
    PlayerCamera* player = playerCamera_.get();
    VehicleCamera* vehicle = vehicleCamera_.get();
    if (player && vehicle && player->isActiveAndEnabled()) vehicle->setEnabled(false);
}

void VehicleManager::restorePlayerCamera() {
    PlayerCamera* player = playerCamera_.get();
    if (!player) {
        Log::warning(object().path(), ": VehicleManager has no player camera to switch on; step skipped");
        return;
    }
    // Tested after the player camera, so a missing player camera warns even while the vehicle
    // camera is on.
    if (VehicleCamera* vehicle = vehicleCamera_.get(); vehicle && vehicle->isActiveAndEnabled()) return;
    player->setEnabled(true);
}

}  // namespace cb
