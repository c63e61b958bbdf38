#pragma once
// A capsule collider standing along the object's y axis: registered as "CapsuleCollider" with
// fields "center", "radius" (default 0.5 m), "height" (default 2 m, caps included; below twice
// the radius it is a sphere) and "isTrigger".

#include "platform/physics/Collider.h"

namespace cb {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; }
    void setHeight(float height);
    void setCenter(Vec3 center) { setCenterValue(center); }

protected:
    bool makeShape(ColliderShape& out) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    static const bool registered_;
};

}  // namespace cb
