/*
 * Derives world poses by recursing through the parents up to the root, and stores world values by
 * undoing the parent's pose first. Points are scaled, rotated, then offset, and the inverse undoes
 * those steps in reverse order.
 */
#include "platform/core/Transform.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace cb {

namespace {
Vec3 safeDivide(Vec3 v, Vec3 s) {
    // An axis scaled to almost nothing gives 0 instead of an infinite or NaN coordinate.
    auto d = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

const Transform* Transform::parentTransform() const {
    SceneObject* parent = owner_.parent();
    return parent ? &parent->transform() : nullptr;
}

Vec3 Transform::position() const {
    const Transform* p = parentTransform();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    const Transform* p = parentTransform();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
    const Transform* p = parentTransform();
    return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quat world) {
    const Transform* p = parentTransform();
    localRotation_ = p ? (p->rotation().inverse() * world).normalized() : world.normalized();
}

Vec3 Transform::lossyScale() const {
    const Transform* p = parentTransform();
    return p ? scale(p->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const { return rotation() * scale(lossyScale(), local) + position(); }

// With an unrotated owner at x = 10 and scale 2, local x = 1 maps to world 12, and back through
// (12 - 10) / 2 = 1.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return safeDivide(rotation().inverse() * (world - position()), lossyScale());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 up) {
    Vec3 direction = worldTarget - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation
    // stays.
    if (direction.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(direction, up));
}

}  // namespace cb
