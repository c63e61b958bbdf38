#pragma once
// A box collider: registered as "BoxCollider" with fields "center", "size" (full sizes, default
// 1 m on each axis) and "isTrigger". Each size must be positive after scaling.

#include "platform/physics/Collider.h"

namespace cb {

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);
    void setCenter(Vec3 center) { setCenterValue(center); }

protected:
    bool makeShape(ColliderShape& out) override;

private:
    Vec3 size_ = Vec3::one();
    static const bool registered_;
};

}  // namespace cb
