#pragma once
// Where a ray met a collider (world space, metres).

#include "platform/core/Math.h"
#include "platform/physics/ColliderId.h"

#include <cstdint>

namespace cb {

struct RayHit {
    ColliderId collider;
    std::uint64_t userValue = 0;
    Vec3 point;
    Vec3 normal;  // unit, facing the ray's origin side of the surface
    float distance = 0;
};

}  // namespace cb
