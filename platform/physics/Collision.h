#pragma once
// What onCollisionEnter receives: the first step of contact between two solid colliders, as seen
// from the object that receives it, in components (the world's own, by id, is WorldCollisionEvent).
//
// - collider, object and ownCollider are never null during the hook; rigidbody is the other
//   side's attached Rigidbody (null for a static collider). They stay valid until the end of the
//   frame (destruction is deferred), not beyond: keep a Ref to hold on to one.
// - Contact points in world space (metres). Each normal is unit length and points from the other
//   collider towards the receiver: the way the receiver is pushed out. Up to four points.
// - relativeVelocity (m/s) is the other side's velocity minus the receiver's at the moment of
//   contact; dynamic bodies count with the velocity they had before the step, so its length is
//   the impact speed even when the contact has already stopped them.

#include "platform/core/Math.h"
#include "platform/physics/ContactPoint.h"

#include <array>
#include <cstdint>
#include <span>

namespace cb {

class Collider;
class Rigidbody;
class SceneObject;

struct Collision {
    static constexpr std::size_t kMaxPoints = 4;

    Collider* collider = nullptr;     // the other side
    SceneObject* object = nullptr;    // the other side's object
    Rigidbody* rigidbody = nullptr;   // the other side's body, null when it has none
    Collider* ownCollider = nullptr;  // the receiver's collider that was touched
    std::array<ContactPoint, kMaxPoints> points{};
    std::uint8_t pointCount = 0;
    Vec3 relativeVelocity;

    std::span<const ContactPoint> contacts() const { return {points.data(), pointCount}; }
};

}  // namespace cb
