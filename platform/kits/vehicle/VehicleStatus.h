#pragma once
// "VehicleStatus": the state of one vehicle that its driver, the dashboard and traffic share, on
// the vehicle's root object. Its controller keeps gear, speed, revolutions and power shift up to
// date every frame; whoever gets in or takes the vehicle sets the vehicle status.
//
// - vehicle status: 0 empty and off, 1 empty with the engine on, 2 driven by traffic, 3 driven by
//   the player. A value outside 0..3 is refused with one warning naming the object.
// - currentGear: 0 reverse, 1.. the forward gears. speed: km/h, never negative. motorRpm:
//   revolutions per minute, 0 with the engine off. powerShift: the shift (boost) reserve,
//   held in 0..100.
// - automaticGear (default true): the controller picks the gear. neutralGear: a manual gearbox
//   out of gear (the engine drives nothing).
// - Fields of the same names; "vehicleStatus" for the status.

#include "platform/core/ClampedFloat.h"
#include "platform/core/Component.h"

namespace cb {

class VehicleStatus : public Component {
public:
    static constexpr int kEmptyOff = 0;
    static constexpr int kEngineOn = 1;
    static constexpr int kTraffic = 2;
    static constexpr int kPlayer = 3;

    int vehicleStatus() const { return vehicleStatus_; }
    void setVehicleStatus(int status);

    int currentGear() const { return currentGear_; }
    void setCurrentGear(int gear) { currentGear_ = gear; }
    float speed() const { return speed_; }
    void setSpeed(float kmh) { speed_ = kmh > 0 ? kmh : 0.0f; }
    bool automaticGear() const { return automaticGear_; }
    void setAutomaticGear(bool automatic) { automaticGear_ = automatic; }
    bool neutralGear() const { return neutralGear_; }
    void setNeutralGear(bool neutral) { neutralGear_ = neutral; }
    float motorRpm() const { return motorRpm_; }
    void setMotorRpm(float rpm) { motorRpm_ = rpm > 0 ? rpm : 0.0f; }
    float powerShift() const { return powerShift_.get(); }
    void setPowerShift(float reserve) { powerShift_.set(reserve); }

private:
    static float shiftRule(const void* owner, float value);

    int vehicleStatus_ = kEmptyOff;
    int currentGear_ = 1;
    float speed_ = 0;
    bool automaticGear_ = true;
    bool neutralGear_ = false;
    float motorRpm_ = 0;
    ClampedFloat powerShift_{100.0f, &VehicleStatus::shiftRule};
    static const bool registered_;
};

}  // namespace cb
