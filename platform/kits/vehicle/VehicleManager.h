#pragma once
// "VehicleManager": the vehicle kit's scene-wide holder of the two cameras a driver switches
// between.
//
// - instance(): the first VehicleManager on an active object of the loaded scene, cached in a
//   weak handle (it reads empty once the scene is gone, and the next call searches again).
// - Fields "playerCamera" (PlayerCamera) and "vehicleCamera" (VehicleCamera); either may read
//   null, which the callers check.
// - When first started, the vehicle camera is switched off if the player camera is on, so a
//   scene starts on foot whatever the file says.
// - "restorePlayerCamera": the binding a cut scene's end runs when its start switched the player
//   camera off. It switches the player camera on again unless the vehicle camera is on (the
//   player is driving and the player camera was never the one in use); no player camera: one
//   warning naming the manager.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleCamera.h"

namespace cb {

class VehicleManager : public Component {
public:
    static VehicleManager* instance();

    PlayerCamera* playerCamera() const { return playerCamera_.get(); }
    VehicleCamera* vehicleCamera() const { return vehicleCamera_.get(); }
    void setCameras(PlayerCamera* player, VehicleCamera* vehicle) {
        playerCamera_ = player;
        vehicleCamera_ = vehicle;
    }

    void onStarted() override;
    void restorePlayerCamera();

private:
    Ref<PlayerCamera> playerCamera_;
    Ref<VehicleCamera> vehicleCamera_;
    static const bool registered_;
};

}  // namespace cb
