#pragma once
// Where a ray cast through the PhysicsWorld met a collider, by id (world space, metres); the
// components' form, through the PhysicsSystem, is RaycastHit.

#include "platform/core/Math.h"
#include "platform/physics/ColliderId.h"

#include <cstdint>

namespace cb {

struct WorldRayHit {
    ColliderId collider;
    std::uint64_t userValue = 0;
    Vec3 point;
    Vec3 normal;  // unit, facing the ray's origin side of the surface
    float distance = 0;
};

}  // namespace cb
