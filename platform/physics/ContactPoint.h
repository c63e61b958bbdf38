#pragma once
// One point of contact between the two colliders of a WorldCollisionEvent (world space, metres).

#include "platform/core/Math.h"

namespace cb {

struct ContactPoint {
    Vec3 point;            // midway between the two surfaces
    Vec3 normal;           // unit, from b towards a: the direction that pushes a out of b
    float separation = 0;  // negative while the shapes overlap
};

}  // namespace cb
