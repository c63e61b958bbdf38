#include "platform/kits/vehicle/PlayerCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"

namespace cb {

const bool PlayerCamera::registered_ = registerClass<PlayerCamera>("PlayerCamera", [](auto& c) {
    c.field("target", &PlayerCamera::target_);
    c.field("follow", &PlayerCamera::follow_);
    c.field("offset", &PlayerCamera::offset_);
    c.field("lookHeight", &PlayerCamera::lookHeight_);
    c.field("probeRadius", &PlayerCamera::probeRadius_);
    c.field("closest", &PlayerCamera::closest_);
});

namespace {

// The nearest solid hit of a probe of `radius` swept from `from` along `way` (unit) for `length`
// metres, as five parallel rays; `length` when nothing is met.
float sweep(const PhysicsSystem& physics, Vec3 from, Vec3 way, float length, float radius,
            const RaycastOptions& options) {
    Vec3 side = cross(way, Vec3{0, 1, 0});
    if (side.lengthSquared() < 1e-6f) side = cross(way, Vec3{1, 0, 0});
    side = side.normalized();
    const Vec3 up = cross(side, way).normalized();
    float nearest = length;
    for (const Vec3 rim : {Vec3{}, side * radius, side * -radius, up * radius, up * -radius})
        if (const auto hit = physics.raycast(from + rim, way, length, options))
            nearest = std::min(nearest, hit->distance);
    return nearest;
}

}  // namespace

Vec3 PlayerCamera::clearPlace(const SceneObject& target, Vec3 head, Vec3 wanted) const {
    const PhysicsSystem* physics = physics_;
    const Vec3 back = wanted - head;
    const float length = back.length();
    if (!physics || length < 1e-4f) return wanted;
    RaycastOptions options;
    options.ignore = target.getComponent<Collider>();
    const Vec3 way = back * (1.0f / length);
    const float free = sweep(*physics, head, way, length, probeRadius_, options);
    if (free >= length) return wanted;
    const float room = std::max(0.0f, free - probeRadius_);
    if (room >= std::min(closest_, length)) return head + way * room;
    // Boxed in: above the head, half the follow distance up (at least as high as the wanted place
    // and `closest`), or as high as the ceiling allows.
    const float rise = std::max({back.y, length * 0.5f, closest_});
    const float overhead = sweep(*physics, head, Vec3{0, 1, 0}, rise, probeRadius_, options);
    return head + Vec3{0, overhead >= rise ? rise : std::max(0.0f, overhead - probeRadius_), 0};
}

void PlayerCamera::onStarted() { physics_ = engine().service<PhysicsSystem>(); }

void PlayerCamera::onEnabled() {
    distance_ = -1;  // back on, it stands where it may at once
    switchCamera(true);
}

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
    const Quat yaw = Quat::euler(0, t.eulerAngles().y, 0);
    const Vec3 head = t.position() + Vec3{0, lookHeight_, 0};
    const Vec3 wanted = t.position() + yaw * offset_;
    const Vec3 clear = clearPlace(*target, head, wanted);
    // The spring: in at once when something comes between, back out eased, so a fighter passing
    // or a corner left behind does not snap the view. Distances are from the head, along the way
    // back to the wanted place; a boxed-in place above the head is taken as it is.
    const Vec3 back = wanted - head;
    const float length = back.length();
    const Vec3 way = length > 1e-4f ? back * (1.0f / length) : Vec3{};
    const float allowed = dot(clear - head, way);
    const bool along = length > 1e-4f && (clear - (head + way * allowed)).lengthSquared() < 1e-4f;
    Vec3 position = clear;
    if (!along) {
        distance_ = -1;
    } else if (distance_ < 0 || allowed <= distance_) {
        distance_ = allowed;
    } else {
        const float dt = engine().time().deltaTime();
        distance_ += (allowed - distance_) * (1.0f - std::exp(-dt / kEaseOutSeconds));
        if (allowed - distance_ < 1e-3f) distance_ = allowed;
        position = head + way * distance_;
    }
    Vec3 look = head - position;
    // Straight above the head, it looks down with the target's heading at the top of the view.
    if (Vec3{look.x, 0, look.z}.lengthSquared() < 1e-6f) look = look + yaw * Vec3{0, 0, 0.01f};
    transform().setPosition(position);
    if (look.lengthSquared() > 1e-8f) transform().setRotation(Quat::lookRotation(look));
}

}  // namespace cb
