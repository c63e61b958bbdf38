#include "vehicles/VehiclesHooks.h"

#include "platform/core/Engine.h"
#include "platform/kits/vehicle/VehicleHooks.h"
#include "vehicles/RFPSGameUI.h"

namespace cb {

void provideVehiclesHooks(Engine& engine) {
    // The big map centres on the player's icon that the map screen spawned.
    VehicleHooks::of(engine).playerIcon = [](MapDrag& /*map*/) { return RFPSGameUI::instPlayerIcon(); };
}

}  // namespace cb
