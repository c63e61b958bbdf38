#pragma once
// What a ray cast looks at. Disabled colliders are never hit.

#include "platform/physics/ColliderId.h"

namespace cb {

struct RayOptions {
    bool hitTriggers = false;
    ColliderId ignore;  // a collider to see through (the shooter's own, say)
};

}  // namespace cb
