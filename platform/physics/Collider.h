#pragma once
// The base of the collider components (BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider): a shape its object takes in the physics world. How they meet and which hooks
// they set off is written once, in PhysicsSystem.h.
//
// - The world collider is made when the component first goes live (onEnabled), at the object's
//   world pose and lossy scale, and is named after the object in log lines. A shape the world
//   refuses (a non-positive size, a broken mesh) logs one line naming the object; the component
//   then does nothing until a setter gives it a shape that fits.
// - The enabled flag is the collider's: disabling the component or deactivating its object takes
//   the collider out of play (its overlaps end with exits at the next step); destroying removes it.
// - Sizes are in metres in the object's local space, scaled by its lossy scale. The collider
//   follows its object's transform (position, rotation, scale), pushed to the world before each
//   step when it changed, unless its object's own Rigidbody moves the object instead.
// - Changing the shape of a live collider rebuilds it: its overlaps exit and enter again.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/ColliderId.h"
#include "platform/physics/ColliderShape.h"

#include <cstdint>

namespace cb {

class PhysicsSystem;
class Rigidbody;

class Collider : public Component {
public:
    // The trigger flag: a trigger is passed through and reports overlaps instead of collisions.
    bool trigger() const { return isTrigger_; }
    void setTrigger(bool trigger);

    // The shape's centre in the object's local space (meshes: the middle of their vertices).
    Vec3 center() const { return localCentre(); }
    // The shape's centre in world space, from the object's transform as it is now.
    Vec3 boundsCentre() const;

    // The Rigidbody this collider moves with: its object's own, or the nearest one above it;
    // null for a static collider.
    Rigidbody* attachedRigidbody() const;

    // The world collider; null before the component first went live, and when it was refused.
    ColliderId worldId() const { return id_; }
    // How many times the collider has gone live: a switched collider (a fist) strikes once per spell.
    std::uint32_t timesLive() const { return timesLive_; }

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

protected:
    // The shape in local space; false (after one log line naming the object) when it cannot be
    // made from the component's fields.
    virtual bool makeShape(ColliderShape& out) = 0;
    virtual Vec3 localCentre() const { return center_; }
    // Setters call this after changing a size: a live collider is rebuilt with the new shape,
    // a refused one tries again.
    void shapeChanged();
    void setCenterValue(Vec3 center);

    // The fields every collider class shares, described once: "center" (when the class has one),
    // the class's own fields, then "isTrigger".
    template <typename Builder, typename Own> static void describeFields(Builder& c, bool hasCenter, Own describeOwn) {
        if (hasCenter) c.field("center", &Collider::center_);
        describeOwn(c);
        c.field("isTrigger", &Collider::isTrigger_);
    }

private:
    friend class PhysicsSystem;
    enum class BodyRole : std::uint8_t {
        None,      // static: moved by its transform only
        Own,       // carries its object's Rigidbody
        Follower,  // a kinematic body of its own that follows the object (under a Rigidbody)
    };
    static constexpr std::uint32_t kNotLive = UINT32_MAX;

    Vec3 center_;
    bool isTrigger_ = false;

    PhysicsSystem* system_ = nullptr;
    ColliderId id_;
    bool refused_ = false;
    BodyRole role_ = BodyRole::None;
    Ref<Rigidbody> rigidbody_;
    std::uint32_t liveIndex_ = kNotLive;  // place in the system's list of live colliders
    std::uint32_t timesLive_ = 0;
    // What was last handed to the world, so that only changes are pushed.
    Vec3 pushedPosition_;
    Quat pushedRotation_;
    Vec3 pushedScale_ = Vec3::one();
    Vec3 velocityBefore_;  // of its own body, before the step that is being reported
};

}  // namespace cb
