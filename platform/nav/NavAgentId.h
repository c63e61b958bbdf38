#pragma once
// Names one agent of a NavCrowd.
//
// - A slot index plus the generation the slot had when the agent was made: once the agent is
//   destroyed the slot's generation moves on, so an old id reads invalid (NavCrowd::isValid) even
//   after the slot is reused.
// - The default id is never valid (generations start at 1).

#include <cstdint>

namespace cb {

struct NavAgentId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    constexpr bool isNull() const { return generation == 0; }
    constexpr bool operator==(const NavAgentId&) const = default;
};

}  // namespace cb
