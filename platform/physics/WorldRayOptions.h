#pragma once
// What a ray cast through the PhysicsWorld looks at, by collider id; the components' form, through
// the PhysicsSystem, is RaycastOptions. Disabled colliders are never hit.

#include "platform/physics/ColliderId.h"

namespace cb {

struct WorldRayOptions {
    bool hitTriggers = false;
    ColliderId ignore;  // a collider to see through (the shooter's own, say)
};

}  // namespace cb
