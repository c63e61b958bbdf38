#pragma once
// The driving of a car or bike: turns the inputs of whoever drives into the motion of the
// vehicle's Rigidbody, and keeps its VehicleStatus up to date. CarController and BikeController
// are the registered kinds; this base holds the shared model.
//
// Who drives, by the vehicle status of the VehicleStatus on the same object:
// - 3 (the player): the inputs of DrivingControls::instance(); without one the vehicle coasts,
//   with one warning.
// - 2 (traffic): the inputs its TrafficDriver last gave through setTrafficInputs.
// - 1 (engine on, empty) and 0 (off): no throttle, hand brake on; 0 also shows 0 revolutions.
//   Empty and at rest for half a second, it is held where it stands (its body kinematic): a
//   person walking into a parked car does not shove it away. Someone taking the wheel, or the
//   level moving it, gives it back to the physics.
//
// The model, once a frame (game time; nothing while the time scale is 0):
// - The vehicle keeps its own forward speed (m/s, negative backwards) and writes the body's
//   velocity from it: forward speed along its heading, the sideways slide damped by the tyres'
//   grip, the vertical speed left to the physics. Ground friction therefore does not slow it,
//   but a crash does: when the body's forward speed differs from the kept one by more than
//   kImpactTolerance, the body's is taken.
// - Turning sets the body's yaw rate from a bicycle model, speed / wheelBase × tan(steer angle),
//   held to what the tyres carry at that speed (maxCornering / speed).
// - accelForward pushes forward (braking first when rolling backwards); accelBack brakes while
//   rolling forward and then reverses, up to maxReverseSpeed. With no throttle it rolls out.
// - Engine power falls off toward maxSpeed; shift adds shiftBoost while the power-shift reserve
//   lasts (drained at shiftDrain per second, refilled at shiftRefill per second otherwise) and
//   lifts the top speed by the same share.
// - Gears: an automatic box picks the gear from the speed and the top speed of each entry of
//   gearSpeeds (km/h), reverse (0) when rolling backwards. A manual box drives in the gear set by
//   shiftUp / shiftDown, gear 0 backwards, nothing in neutral, and is held to the gear's speed.
// - Revolutions run from idleRpm to maxRpm across each gear's speed band.
//
// Bad input: no Rigidbody on the object, or no VehicleStatus, logs one line naming the object
// (once, until it is there) and the vehicle does nothing that frame.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/kits/vehicle/VehicleInputs.h"

namespace cb {

class Rigidbody;
class VehicleStatus;

class VehicleController : public Component {
public:
    static constexpr float kImpactTolerance = 1.5f;  // m/s

    void setTrafficInputs(const VehicleInputs& inputs) { trafficInputs_ = inputs; }
    // What the vehicle drove by in its last frame.
    const VehicleInputs& lastInputs() const { return inputs_; }
    // Signed forward speed in m/s.
    float forwardSpeed() const { return speed_; }

    // Manual gearbox: 0 reverse .. gearSpeeds.size(); leaving neutral happens by shifting.
    void shiftUp();
    void shiftDown();
    void setNeutral(bool neutral);

    float maxSpeed() const { return maxSpeed_; }
    void setMaxSpeed(float kmh) { maxSpeed_ = kmh; }
    float enginePower() const { return enginePower_; }
    void setEnginePower(float metresPerSecondSquared) { enginePower_ = metresPerSecondSquared; }
    const std::vector<float>& gearSpeeds() const { return gearSpeeds_; }

    void onStarted() override;
    void onTick() override;

protected:
    VehicleController() = default;

    template <typename T> static void describeFields(ClassBuilder<T>& c) {
        c.field("enginePower", &VehicleController::enginePower_);
        c.field("brakePower", &VehicleController::brakePower_);
        c.field("reversePower", &VehicleController::reversePower_);
        c.field("maxSpeed", &VehicleController::maxSpeed_);
        c.field("maxReverseSpeed", &VehicleController::maxReverseSpeed_);
        c.field("gearSpeeds", &VehicleController::gearSpeeds_);
        c.field("steerAngle", &VehicleController::steerAngle_);
        c.field("wheelBase", &VehicleController::wheelBase_);
        c.field("grip", &VehicleController::grip_);
        c.field("maxCornering", &VehicleController::maxCornering_);
        c.field("handBrakeGrip", &VehicleController::handBrakeGrip_);
        c.field("shiftBoost", &VehicleController::shiftBoost_);
        c.field("shiftDrain", &VehicleController::shiftDrain_);
        c.field("shiftRefill", &VehicleController::shiftRefill_);
        c.field("idleRpm", &VehicleController::idleRpm_);
        c.field("maxRpm", &VehicleController::maxRpm_);
        c.op("shiftUp", &VehicleController::shiftUp);
        c.op("shiftDown", &VehicleController::shiftDown);
        c.op("setNeutral", &VehicleController::setNeutral);
    }

    // After the body was driven: what a kind adds (a bike's lean). `steer` is this frame's.
    virtual void afterDrive(float /*steer*/, float /*dt*/) {}
    const char* kindName() const;

    float enginePower_ = 6.0f;   // m/s² at a standstill, full throttle
    float brakePower_ = 12.0f;   // m/s²
    float reversePower_ = 3.0f;  // m/s²
    float maxSpeed_ = 160.0f;    // km/h
    float maxReverseSpeed_ = 30.0f;
    std::vector<float> gearSpeeds_{30.0f, 60.0f, 95.0f, 130.0f, 160.0f};
    float steerAngle_ = 35.0f;   // degrees at full lock
    float wheelBase_ = 2.6f;     // metres
    float grip_ = 8.0f;          // per second: how fast a slide dies
    float maxCornering_ = 9.0f;  // m/s² of sideways acceleration the tyres carry
    float handBrakeGrip_ = 1.0f;
    float shiftBoost_ = 0.5f;
    float shiftDrain_ = 35.0f;  // reserve per second
    float shiftRefill_ = 10.0f;
    float idleRpm_ = 800.0f;
    float maxRpm_ = 6500.0f;

private:
    bool ready(Rigidbody*& body, VehicleStatus*& status);
    VehicleInputs chooseInputs(const VehicleStatus& status);
    float driveAcceleration(const VehicleInputs& in, VehicleStatus& status, float topSpeed, float dt);
    bool heldParked(Rigidbody& body, const VehicleStatus& status, float dt);
    void updateGearAndRpm(VehicleStatus& status, bool engineOn);

    Ref<Rigidbody> body_;
    Ref<VehicleStatus> status_;
    VehicleInputs trafficInputs_;
    VehicleInputs inputs_;
    float speed_ = 0;       // m/s along the heading
    bool holding_ = false;  // parked and held kinematic by this controller
    Vec3 heldAt_;
    float restFor_ = 0;  // seconds empty and at rest
    bool warnedParts_ = false;
    bool warnedControls_ = false;
};

}  // namespace cb
