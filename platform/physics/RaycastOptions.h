#pragma once
// What a ray cast through the PhysicsSystem looks at; the PhysicsWorld's own, by collider id, is
// WorldRayOptions. Disabled colliders are never hit.

namespace cb {

class Collider;

struct RaycastOptions {
    bool hitTriggers = false;
    const Collider* ignore = nullptr;  // a collider to see through (the shooter's own, say)
};

}  // namespace cb
