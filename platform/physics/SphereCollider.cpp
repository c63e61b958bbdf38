/*
 * Hands the base collider a sphere made from the centre and stored radius.
 */
#include "platform/physics/SphereCollider.h"

namespace cb {

const bool SphereCollider::registered_ = registerClass<SphereCollider>("SphereCollider", [](auto& c) {
    describeFields(c, true, [](auto& own) { own.field("radius", &SphereCollider::radius_); });
});

void SphereCollider::setRadius(float radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    // Comes after the assignment, so a shape rebuilt from here gets the new radius.
    shapeChanged();
}

bool SphereCollider::makeShape(ColliderShape& out) {
    out = SphereShape{center(), radius_};
    return true;
}

}  // namespace cb
