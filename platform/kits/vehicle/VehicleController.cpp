/*
 * Drives a vehicle's Rigidbody from one set of inputs in a single pass per tick. onTick finds the
 * parts, lets heldParked decide whether an empty vehicle stays frozen, picks the inputs and hands
 * them to driveAcceleration, which changes speed_, the forward speed kept between frames. That
 * speed, the damped slide and a yaw rate are then written to the body, and updateGearAndRpm
 * reports the result to VehicleStatus. The order matters: a crash is read from the body before the
 * pedals act, and the revolutions come from the speed after they have.
 */
#include "platform/kits/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/DrivingControls.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

namespace {

// Speeds in fields and status are km/h, speed_ is m/s: 160 km/h / 3.6 = 44.4 m/s.
constexpr float kKmh = 3.6f;
constexpr float kRollingResistance = 0.6f;  // m/s² with no throttle
constexpr float kHandBrakeShare = 0.8f;     // of brakePower
constexpr float kMaxYawRate = 2.5f;         // rad/s
constexpr float kRestSpeed = 0.05f;         // m/s (and rad/s): slower than this an empty car is at rest
constexpr float kSettleSeconds = 0.5f;      // at rest this long, an empty car is held where it stands
constexpr float kHeldSlack = 0.01f;         // m: moved further than this, a held car was moved by the level
constexpr float kStandstill = 0.5f;         // m/s: below this a direction change is a start, not a brake

// Stops at zero instead of crossing it, so braking cannot turn into driving the other way: 0.1 m/s
// braked by 0.2 gives 0.
float towardZero(float value, float amount) {
    if (value > 0) return std::max(0.0f, value - amount);
    return std::min(0.0f, value + amount);
}

}  // namespace

const char* VehicleController::kindName() const {
    return classInfo() ? classInfo()->name.c_str() : "VehicleController";
}

void VehicleController::onStarted() {
    body_ = getComponent<Rigidbody>();
    status_ = getComponent<VehicleStatus>();
}

// Looks up again whichever part is still empty, so one added after the start is picked up. Both
// pointers are written even when it returns false, so the caller must check the result before
// using them.
bool VehicleController::ready(Rigidbody*& body, VehicleStatus*& status) {
    if (!body_) body_ = getComponent<Rigidbody>();
    if (!status_) status_ = getComponent<VehicleStatus>();
    body = body_.get();
    status = status_.get();
    if (body && status) {
        warnedParts_ = false;
        return true;
    }
    if (!warnedParts_)
        Log::warning(kindName(), " on ", object().path(), ": needs a ", body ? "VehicleStatus" : "Rigidbody",
                     " on its object; not driving");
    warnedParts_ = true;
    return false;
}

VehicleInputs VehicleController::chooseInputs(const VehicleStatus& status) {
    switch (status.vehicleStatus()) {
        case VehicleStatus::kPlayer:
            if (const DrivingControls* controls = DrivingControls::instance()) {
                warnedControls_ = false;
                return controls->inputs();
            }
            if (!warnedControls_)
                Log::warning(kindName(), " on ", object().path(),
                             ": driven by the player but no DrivingControls in the scene");
            warnedControls_ = true;
            return {};
        case VehicleStatus::kTraffic: return trafficInputs_;
        default: {
            VehicleInputs parked;
            parked.handBrake = true;
            return parked;
        }
    }
}

void VehicleController::shiftUp() {
    VehicleStatus* status = status_.get();
    if (!status || status->automaticGear()) return;
    // Out of neutral, the first shift only re-engages the gear already set; the next one changes
    // it.
    if (status->neutralGear()) {
        status->setNeutralGear(false);
        return;
    }
    // At least 1, so a vehicle without gear speeds still has a forward gear.
    const int top = std::max<int>(1, static_cast<int>(gearSpeeds_.size()));
    status->setCurrentGear(std::min(status->currentGear() + 1, top));
}

void VehicleController::shiftDown() {
    VehicleStatus* status = status_.get();
    if (!status || status->automaticGear()) return;
    if (status->neutralGear()) {
        status->setNeutralGear(false);
        return;
    }
    status->setCurrentGear(std::max(status->currentGear() - 1, 0));
}

void VehicleController::setNeutral(bool neutral) {
    if (VehicleStatus* status = status_.get()) status->setNeutralGear(neutral);
}

// Decides push and brake separately, then applies them to speed_: the push first, then the brake
// toward zero, then the limits.
float VehicleController::driveAcceleration(const VehicleInputs& in, VehicleStatus& status, float topSpeed, float dt) {
    const bool engineOn = status.vehicleStatus() != VehicleStatus::kEmptyOff;
    const bool manual = !status.automaticGear();
    const int gear = status.currentGear();
    // Judged on the reserve before this frame's drain, and the one answer serves the drain, the
    // power and the speed limits alike.
    const bool boosting = engineOn && in.shift && in.accelForward > 0 && status.powerShift() > 0;
    status.setPowerShift(status.powerShift() + (boosting ? -shiftDrain_ : shiftRefill_) * dt);

    float limitForward = topSpeed * (boosting ? 1.0f + shiftBoost_ : 1.0f);
    const float limitBack = maxReverseSpeed_ / kKmh;
    const float boost = boosting ? 1.0f + shiftBoost_ : 1.0f;
    // Power falls in a line with speed but keeps 15%: with 6 m/s² and a limit of 44.4 m/s, 22.2
    // m/s leaves 3 m/s², and at the limit 0.9 is left. The limit is captured per call, because a
    // manual gear may lower it first.
    auto power = [&](float limit) {
        const float share = limit > 0 ? 1.0f - std::fabs(speed_) / limit : 0.0f;
        return enginePower_ * boost * std::max(0.15f, share);
    };

    float drive = 0;
    float brake = 0;
    if (engineOn && !(manual && status.neutralGear())) {
        if (manual && gear >= 1 && !gearSpeeds_.empty()) {
            // Gear 1 is entry 0, and a gear past the end takes the last entry: gear 7 of five
            // speeds reads index 4.
            const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(gear), gearSpeeds_.size()) - 1;
            limitForward = std::min(limitForward, gearSpeeds_[index] / kKmh * boost);
        }
        const bool mayGoForward = !manual || gear >= 1;
        const bool mayGoBack = !manual || gear == 0;
        if (in.accelForward > 0) {
            if (manual && gear == 0) drive -= reversePower_ * in.accelForward;  // reverse gear: the pedal backs up
            else if (speed_ < -kStandstill) brake += brakePower_ * in.accelForward;
            else if (mayGoForward) drive += power(limitForward) * in.accelForward;
        }
        if (in.accelBack > 0) {
            // In a manual box this pedal brakes in both directions and does not reverse; backing
            // up there takes gear 0 and the forward pedal.
            if (speed_ > kStandstill || (manual && speed_ < -kStandstill)) brake += brakePower_ * in.accelBack;
            else if (mayGoBack && !manual) drive -= reversePower_ * in.accelBack;
        }
    } else if (in.accelBack > 0) {
        brake += brakePower_ * in.accelBack;
    }
    if (in.handBrake) brake += brakePower_ * kHandBrakeShare;
    if (drive == 0 && brake == 0) brake = kRollingResistance;

    speed_ += drive * dt;
    speed_ = towardZero(speed_, brake * dt);
    // Above a limit (the boost ran out, a steep hill): slow down to it rather than snap.
    if (speed_ > limitForward) speed_ = std::max(limitForward, speed_ - brakePower_ * dt);
    // The same easing for reverse, where the limit is negative and the speed climbs back up to it.
    if (speed_ < -limitBack) speed_ = std::min(-limitBack, speed_ + brakePower_ * dt);
    return drive;
}

void VehicleController::updateGearAndRpm(VehicleStatus& status, bool engineOn) {
    const float kmh = std::fabs(speed_) * kKmh;
    status.setSpeed(kmh);
    const int gears = static_cast<int>(gearSpeeds_.size());
    if (status.automaticGear()) {
        int gear = 1;
        // The small margin keeps a vehicle jittering around standstill from showing reverse.
        if (speed_ < -0.3f) gear = 0;
        else
            for (int g = 0; g + 1 < gears && gearSpeeds_[static_cast<std::size_t>(g)] < kmh; ++g) gear = g + 2;
        status.setCurrentGear(gear);
    }
    if (!engineOn) {
        status.setMotorRpm(0);
        return;
    }
    const int gear = status.currentGear();
    // The revolutions show where the speed lies in its gear's band. At 70 km/h with speeds 30, 60,
    // 95, 130, 160 the automatic box picks gear 3, band 60 to 95, share 10/35, so 800 + 0.286 ×
    // 5700 is about 2430.
    float low = 0, high = maxSpeed_;
    if (gear == 0) high = maxReverseSpeed_;
    else if (gears > 0) {
        const int g = std::min(gear, gears);
        high = gearSpeeds_[static_cast<std::size_t>(g - 1)];
        low = g >= 2 ? gearSpeeds_[static_cast<std::size_t>(g - 2)] : 0.0f;
    }
    float share = high > low ? std::clamp((kmh - low) / (high - low), 0.0f, 1.0f) : 0.0f;
    // In neutral the wheels say nothing about the engine, so the pedal sets the revolutions.
    if (!status.automaticGear() && status.neutralGear()) share = std::clamp(inputs_.accelForward, 0.0f, 1.0f);
    status.setMotorRpm(idleRpm_ + share * (maxRpm_ - idleRpm_));
}

// True while the vehicle is held and must not be driven. holding_ separates a body frozen here
// from one its content made kinematic, which is left alone and not released.
bool VehicleController::heldParked(Rigidbody& body, const VehicleStatus& status, float dt) {
    const bool empty = status.vehicleStatus() < VehicleStatus::kTraffic;
    const Vec3 at = transform().position();
    if (holding_) {
        // Still empty and where it was left: it stays put. Someone at the wheel, or a move by the
        // level (a teleport, a put-back), lets the physics have it again.
        if (empty && (at - heldAt_).lengthSquared() < kHeldSlack * kHeldSlack) return true;
        // Letting go restarts from rest and returns false, so the same tick goes on to drive the
        // body.
        holding_ = false;
        restFor_ = 0;
        speed_ = 0;
        body.setKinematic(false);
        return false;
    }
    if (!empty || body.isKinematic()) {
        restFor_ = 0;
        return false;
    }
    const bool still = std::fabs(speed_) < kRestSpeed && body.velocity().lengthSquared() < kRestSpeed * kRestSpeed &&
                       body.angularVelocity().lengthSquared() < kRestSpeed * kRestSpeed;
    // The rest must be unbroken: one frame of movement starts the count over.
    restFor_ = still ? restFor_ + dt : 0;
    if (restFor_ < kSettleSeconds) return false;
    // A parked car stands on braked tyres: nobody walking into it shoves it away (a walker's
    // capsule would push a free body with no limit), and a car that hits it meets a wall.
    body.setKinematic(true);
    holding_ = true;
    heldAt_ = at;
    speed_ = 0;
    return true;
}

void VehicleController::onTick() {
    const float dt = engine().time().deltaTime();
    if (dt <= 0) return;
    Rigidbody* body = nullptr;
    VehicleStatus* status = nullptr;
    if (!ready(body, status)) return;
    if (!body->isActiveAndEnabled()) return;
    if (heldParked(*body, *status, dt)) {
        inputs_ = chooseInputs(*status);
        updateGearAndRpm(*status, status->vehicleStatus() != VehicleStatus::kEmptyOff);
        return;
    }
    if (body->isKinematic()) return;  // carried or parked as scenery by its content

    inputs_ = chooseInputs(*status);
    inputs_.accelForward = std::clamp(inputs_.accelForward, 0.0f, 1.0f);
    inputs_.accelBack = std::clamp(inputs_.accelBack, 0.0f, 1.0f);
    inputs_.steer = std::clamp(inputs_.steer, -1.0f, 1.0f);

    Vec3 heading = transform().forward();
    heading.y = 0;
    heading = heading.normalized();
    if (heading.lengthSquared() < 0.5f) return;  // on its nose or tail: nothing to steer by

    const Vec3 velocity = body->velocity();
    const float actual = dot(velocity, heading);
    // Compared before the pedals act. With 20 m/s kept and 3 left after a wall, the gap of 17 is
    // over 1.5 and 3 is taken; a loss of 0.2 to friction is ignored.
    if (std::fabs(actual - speed_) > kImpactTolerance) speed_ = actual;  // it hit something

    driveAcceleration(inputs_, *status, maxSpeed_ / kKmh, dt);

    // Uses the body's measured speed, not speed_, so what remains is purely sideways.
    Vec3 slide = velocity - heading * actual;
    slide.y = 0;
    const float grip = inputs_.handBrake ? handBrakeGrip_ : grip_;
    // At grip 8 and a 0.02 s frame, 84% of the slide remains. The floor at 0 keeps a frame longer
    // than 0.125 s from reversing it.
    slide *= std::max(0.0f, 1.0f - grip * dt);
    body->setVelocity(heading * speed_ + slide + Vec3{0, velocity.y, 0});

    const float lock = inputs_.steer * steerAngle_ * kDegToRad;
    // At 10 m/s, wheel base 2.6 and 35 degrees this gives 2.7 rad/s, which the cornering limit 9 /
    // 10 cuts to 0.9. Rolling backwards flips the sign, so the turn reverses too.
    float yawRate = wheelBase_ > 0 ? speed_ / wheelBase_ * std::tan(lock) : 0.0f;
    float most = kMaxYawRate;
    // The speed check avoids dividing by zero; with maxCornering at 0 or below, just kMaxYawRate
    // applies.
    if (maxCornering_ > 0 && std::fabs(speed_) > 1e-3f) most = std::min(most, maxCornering_ / std::fabs(speed_));
    yawRate = std::clamp(yawRate, -most, most);
    const Vec3 spin = body->angularVelocity();
    body->setAngularVelocity({spin.x, yawRate, spin.z});

    updateGearAndRpm(*status, status->vehicleStatus() != VehicleStatus::kEmptyOff);
    afterDrive(inputs_.steer, dt);
}

}  // namespace cb
