#include "platform/physics/BoxCollider.h"

namespace cb {

const bool BoxCollider::registered_ = registerClass<BoxCollider>(
    "BoxCollider", [](auto& c) { describeFields(c, true, [](auto& own) { own.field("size", &BoxCollider::size_); }); });

void BoxCollider::setSize(Vec3 size) {
    if (size_ == size) return;
    size_ = size;
    shapeChanged();
}

// Sizes are checked by the world, which names the object when it refuses one.
bool BoxCollider::makeShape(ColliderShape& out) {
    out = BoxShape{center(), size_};
    return true;
}

}  // namespace cb
