/*
 * Works out the camera's pose in the late tick, either behind the target or copied from a fixed
 * view object. Every placement goes through place(), which reads switchIndex_ afresh each time and
 * falls back to the chase pose when the chosen view cannot be used. The warning flags are cleared
 * when their condition recovers, so each new failure logs one line rather than one a frame.
 */
#include "platform/kits/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace cb {

const bool VehicleCamera::registered_ = registerClass<VehicleCamera>("VehicleCamera", [](auto& c) {
    c.field("target", &VehicleCamera::target_);
    c.field("switchViews", &VehicleCamera::switchViews_);
    c.field("switchIndex", &VehicleCamera::switchIndex_);
    c.field("distance", &VehicleCamera::distance_);
    c.field("height", &VehicleCamera::height_);
    c.field("angle", &VehicleCamera::angle_);
    c.op("nextView", &VehicleCamera::nextView);
});

void VehicleCamera::setSwitchViews(std::span<const Ref<SceneObject>> views) {
    // assign keeps the capacity: handing the same record's list over every frame allocates nothing
    switchViews_.assign(views.begin(), views.end());
}

// switchIndex_ is kept: at index 3, changing to a record with two views makes place() fall back to
// the chase view.
void VehicleCamera::setView(const CameraView& view) {
    setSwitchViews(view.switchViews);
    distance_ = view.distance;
    height_ = view.height;
    angle_ = view.angle;
}

void VehicleCamera::nextView() {
    ++switchIndex_;
    // With two views the order is 0, 1, 2, 0. An index set too high, such as 7, also returns to 0
    // here.
    if (switchIndex_ > static_cast<int>(switchViews_.size())) switchIndex_ = 0;
}

void VehicleCamera::onEnabled() { switchCamera(true); }

void VehicleCamera::onDisabled() { switchCamera(false); }

void VehicleCamera::switchCamera(bool on) {
    if (Camera* camera = getComponent<Camera>()) {
        camera->setEnabled(on);
        warnedCamera_ = false;
        return;
    }
    if (!warnedCamera_) Log::warning("VehicleCamera on ", object().path(), ": no Camera on its object to switch");
    warnedCamera_ = true;
}

void VehicleCamera::onLateTick() { place(); }

void VehicleCamera::placeChase(const SceneObject& target) {
    const Transform& t = target.transform();
    Vec3 heading = t.forward();
    heading.y = 0;
    // A target pointing straight up or down has no heading on the ground, so yaw falls back to 0
    // instead of following rounding noise.
    const float yaw = heading.lengthSquared() > 1e-6f ? std::atan2(heading.x, heading.z) * kRadToDeg : 0.0f;
    const Quat turn = Quat::euler(0, yaw, 0);
    // The offset turns by yaw alone, so the vehicle's pitch and roll do not swing the camera. For
    // a target at the origin heading along +x, distance 6 and height 2 give (-6, 2, 0).
    transform().setPosition(t.position() + turn * Vec3{0, height_, -distance_});
    transform().setRotation(Quat::euler(angle_, yaw, 0));
}

void VehicleCamera::place() {
    SceneObject* target = target_.get();
    if (!target) {
        if (!warnedTarget_) Log::warning("VehicleCamera on ", object().path(), ": no target to follow");
        warnedTarget_ = true;
        return;
    }
    warnedTarget_ = false;
    const int views = static_cast<int>(switchViews_.size());
    if (switchIndex_ == 0) {
        placeChase(*target);
        return;
    }
    // The range is checked before subtracting, as index 1 means element 0 and a negative index
    // must not reach the vector.
    SceneObject* view = switchIndex_ > 0 && switchIndex_ <= views
                            ? switchViews_[static_cast<std::size_t>(switchIndex_ - 1)].get()
                            : nullptr;
    if (!view) {
        if (!warnedView_)
            Log::warning("VehicleCamera on ", object().path(), ": switch view ", switchIndex_, " of ", views,
                         " is missing; chase view used");
        warnedView_ = true;
        placeChase(*target);
        return;
    }
    warnedView_ = false;
    transform().setPosition(view->transform().position());
    transform().setRotation(view->transform().rotation());
}

}  // namespace cb
