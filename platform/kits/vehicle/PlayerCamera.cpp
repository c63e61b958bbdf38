/*
 * Ties a Camera on the same object to this component's enabled state and, when following, places
 * that object behind the target in the late tick. Each of the two warnings has its own flag,
 * cleared once the missing part is found, so a lasting fault logs once and a new one logs again.
 */
#include "platform/kits/vehicle/PlayerCamera.h"

#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace cb {

const bool PlayerCamera::registered_ = registerClass<PlayerCamera>("PlayerCamera", [](auto& c) {
    c.field("target", &PlayerCamera::target_);
    c.field("follow", &PlayerCamera::follow_);
    c.field("offset", &PlayerCamera::offset_);
    c.field("lookHeight", &PlayerCamera::lookHeight_);
});

void PlayerCamera::onEnabled() { switchCamera(true); }

void PlayerCamera::onDisabled() { switchCamera(false); }

void PlayerCamera::switchCamera(bool on) {
    if (Camera* camera = getComponent<Camera>()) {
        camera->setEnabled(on);
        warnedCamera_ = false;
        return;
    }
    if (!warnedCamera_) Log::warning("PlayerCamera on ", object().path(), ": no Camera on its object to switch");
    warnedCamera_ = true;
}

void PlayerCamera::onLateTick() {
    if (!follow_) return;
    SceneObject* target = target_.get();
    if (!target) {
        if (!warned_) Log::warning("PlayerCamera on ", object().path(), ": no target to follow");
        warned_ = true;
        return;
    }
    warned_ = false;
    const Transform& t = target->transform();
    // Only the yaw is taken, so a target that pitches or rolls does not swing the camera.
    const Quat yaw = Quat::euler(0, t.eulerAngles().y, 0);
    const Vec3 position = t.position() + yaw * offset_;
    // For a target at the origin with yaw 0, the default offset puts the camera at (0, 2, -4) and
    // look is (0, -0.5, 4).
    const Vec3 look = t.position() + Vec3{0, lookHeight_, 0} - position;
    transform().setPosition(position);
    // With the camera almost on the look point there is no direction to turn to, so the old
    // rotation stays.
    if (look.lengthSquared() > 1e-8f) transform().setRotation(Quat::lookRotation(look));
}

}  // namespace cb
