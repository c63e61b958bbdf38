/*
 * Gives the shared driving model a motorbike's defaults and, after each drive step, rolls the
 * visible part of the bike into the turn.
 */
#include "platform/kits/vehicle/BikeController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool BikeController::registered_ = registerClass<BikeController>("BikeController", [](auto& c) {
    describeFields(c);
    c.field("leanBody", &BikeController::leanBody_);
    c.field("leanAngle", &BikeController::leanAngle_);
});

BikeController::BikeController() {
    enginePower_ = 7.0f;
    maxSpeed_ = 140.0f;
    gearSpeeds_ = {35.0f, 70.0f, 105.0f, 140.0f};
    steerAngle_ = 30.0f;
    wheelBase_ = 1.5f;
}

void BikeController::afterDrive(float steer, float /*dt*/) {
    SceneObject* body = leanBody_.get();
    if (!body) return;
    // The absolute speed makes reversing lean too. At 5 m/s pace is 0.5, so steer 0.5 with
    // leanAngle 25 gives a lean of -6.25 degrees.
    const float pace = std::clamp(std::fabs(forwardSpeed()) / 10.0f, 0.0f, 1.0f);
    // Leaning into a right turn rolls the bike clockwise seen from behind: negative about z.
    lean_ = -steer * leanAngle_ * pace;
    body->transform().setLocalEulerAngles({0, 0, lean_});
}

}  // namespace cb
