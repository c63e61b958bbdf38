#include "vehicles/VehiclesHooks.h"

#include "platform/core/Engine.h"
#include "platform/kits/vehicle/VehicleHooks.h"

namespace cb {

void provideVehiclesHooks(Engine& engine) {
    VehicleHooks& hooks = VehicleHooks::of(engine);
    // The maps answer playerIcon here when they arrive; until then the big map centres only on
    // an icon its own field names.
    static_cast<void>(hooks);
}

}  // namespace cb
