#pragma once
// Names one obstacle of a NavMesh.
//
// - A slot index plus the generation the slot had when the obstacle was added: once the obstacle
//   is removed the generation moves on, so an old id reads invalid (NavMesh::isValid).
// - The default id is never valid (generations start at 1).

#include <cstdint>

namespace cb {

struct NavObstacleId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool isNull() const { return generation == 0; }
    constexpr bool operator==(const NavObstacleId&) const = default;
};

}  // namespace cb
