#pragma once
// Where a ray cast through the PhysicsSystem met a collider component (world space, metres); the
// PhysicsWorld's own, by collider id, is WorldRayHit.
//
// - collider is never null; like every component pointer it holds until the end of the frame.
// - normal is unit length and faces the ray's origin side of the surface.

#include "platform/core/Math.h"

namespace cb {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

}  // namespace cb
