/*
 * Registers the capsule's radius and height as fields and builds its shape from their current
 * values; both setters store the new value before calling shapeChanged().
 */
#include "platform/physics/CapsuleCollider.h"

namespace cb {

const bool CapsuleCollider::registered_ = registerClass<CapsuleCollider>("CapsuleCollider", [](auto& c) {
    describeFields(c, true, [](auto& own) {
        own.field("radius", &CapsuleCollider::radius_).field("height", &CapsuleCollider::height_);
    });
});

void CapsuleCollider::setRadius(float radius) {
    // Setting the radius it already has returns here, without a shapeChanged() call.
    if (radius_ == radius) return;
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (height_ == height) return;
    height_ = height;
    shapeChanged();
}

bool CapsuleCollider::makeShape(ColliderShape& out) {
    out = CapsuleShape{center(), radius_, height_};
    return true;
}

}  // namespace cb
