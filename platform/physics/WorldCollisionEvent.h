#pragma once
// The first step of contact between two solid colliders, at least one of them on a dynamic body,
// as the PhysicsWorld reports it, by collider id. The PhysicsSystem turns it into a Collision for
// each side's components (onCollisionEnter).
//
// - a and b are ordered by id (a < b); normals point from b towards a.
// - Up to four points, as the contact solver holds them; none is dropped for being slightly apart.

#include "platform/physics/ColliderId.h"
#include "platform/physics/ContactPoint.h"

#include <array>
#include <cstdint>
#include <span>

namespace cb {

struct WorldCollisionEvent {
    static constexpr std::size_t kMaxPoints = 4;

    ColliderId a;
    ColliderId b;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;
    std::array<ContactPoint, kMaxPoints> points{};
    std::uint8_t pointCount = 0;

    std::span<const ContactPoint> contacts() const { return {points.data(), pointCount}; }
    constexpr bool involves(ColliderId id) const { return a == id || b == id; }
    constexpr ColliderId other(ColliderId self) const { return a == self ? b : (b == self ? a : ColliderId{}); }
};

}  // namespace cb
