#pragma once
// A sphere collider: registered as "SphereCollider" with fields "center", "radius" (default
// 0.5 m, scaled by the largest axis of the lossy scale) and "isTrigger".

#include "platform/physics/Collider.h"

namespace cb {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    void setCenter(Vec3 center) { setCenterValue(center); }

protected:
    bool makeShape(ColliderShape& out) override;

private:
    float radius_ = 0.5f;
    static const bool registered_;
};

}  // namespace cb
