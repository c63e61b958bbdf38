#pragma once
// The shapes a collider can take, in the collider's local space (metres).
//
// - Sizes are full sizes, not half sizes; every size must be positive or the collider is refused.
// - A capsule stands along its local y axis; its height includes both caps, and a height below
//   twice the radius gives a sphere.
// - A mesh is a static triangle soup (three indices per triangle); its data is copied when the
//   collider is created, so the spans need not outlive the call. It may be a trigger or carry a
//   kinematic body, never a dynamic one.

#include "platform/core/Math.h"

#include <cstdint>
#include <span>
#include <variant>

namespace cb {

struct BoxShape {
    Vec3 centre;
    Vec3 size = Vec3::one();
};

struct SphereShape {
    Vec3 centre;
    float radius = 0.5f;
};

struct CapsuleShape {
    Vec3 centre;
    float radius = 0.5f;
    float height = 2.0f;
};

struct MeshShape {
    std::span<const Vec3> vertices;
    std::span<const std::uint32_t> indices;
};

using ColliderShape = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape>;

}  // namespace cb
