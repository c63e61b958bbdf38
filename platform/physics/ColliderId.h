#pragma once
// A handle to a collider of a PhysicsWorld.
//
// - Index plus generation: once the collider is removed its slot may be reused, and every id that
//   named the old collider reads invalid from then on (PhysicsWorld::isValid).
// - The default id is null and never valid.
// - Ordered by index, then generation; that order is the order events are reported in.

#include <compare>
#include <cstdint>

namespace cb {

struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 only in the null id

    constexpr bool isNull() const { return generation == 0; }
    constexpr auto operator<=>(const ColliderId&) const = default;
};

}  // namespace cb
