#pragma once
// Everything a collider starts with. Defaults give an enabled, solid, static 1 m box at the origin.
//
// - position and rotation are the owner's world pose; the shape's centre is applied on top of it,
//   scaled by `scale` (which also scales the sizes: boxes per axis, sphere radius by the largest
//   axis, capsule radius by the larger of x and z and height by y).
// - userValue is not read by the world; the engine stores whatever finds the owning component.

#include "platform/core/Math.h"
#include "platform/physics/ColliderShape.h"

#include <cstdint>

namespace cb {

struct ColliderDef {
    ColliderShape shape = BoxShape{};
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();
    bool trigger = false;
    bool enabled = true;
    std::uint64_t userValue = 0;
    float friction = 0.5f;
    float restitution = 0.0f;
};

}  // namespace cb
