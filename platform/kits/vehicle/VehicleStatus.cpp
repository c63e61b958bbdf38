/*
 * Registers the shared vehicle state and applies its two range rules: an out-of-range status is
 * refused and the old one kept, while the power-shift reserve is clamped.
 */
#include "platform/kits/vehicle/VehicleStatus.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool VehicleStatus::registered_ = registerClass<VehicleStatus>("VehicleStatus", [](auto& c) {
    c.field("vehicleStatus", &VehicleStatus::vehicleStatus_);
    c.field("currentGear", &VehicleStatus::currentGear_);
    c.field("speed", &VehicleStatus::speed_);
    c.field("automaticGear", &VehicleStatus::automaticGear_);
    c.field("neutralGear", &VehicleStatus::neutralGear_);
    c.field("motorRpm", &VehicleStatus::motorRpm_);
    c.field("powerShift", &VehicleStatus::powerShift_);
    c.op("setVehicleStatus", &VehicleStatus::setVehicleStatus);
});

float VehicleStatus::shiftRule(const void* /*owner*/, float value) {
    // The negated comparison also catches NaN, which fails every ordered comparison, so NaN and -5
    // both become 0; 130 becomes 100 on the next line.
    if (!(value >= 0.0f)) return 0.0f;
    return value > 100.0f ? 100.0f : value;
}

void VehicleStatus::setVehicleStatus(int status) {
    if (status < kEmptyOff || status > kPlayer) {
        Log::warning("VehicleStatus on ", object().path(), ": vehicle status ", status, " is not 0..3; kept ",
                     vehicleStatus_);
        return;
    }
    vehicleStatus_ = status;
}

}  // namespace cb
