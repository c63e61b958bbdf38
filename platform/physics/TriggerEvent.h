#pragma once
// One change (or continuation) of overlap between a trigger and another collider, reported after
// a step. See PhysicsWorld.h for when each phase is sent.
//
// - a and b are ordered by id (a < b); either one, or both, may be the trigger.
// - A side that was removed before the step reads invalid in the world; its user value is the one
//   it had while it overlapped, so the engine can still tell who left.

#include "platform/physics/ColliderId.h"

#include <cstdint>

namespace cb {

struct TriggerEvent {
    enum class Phase : std::uint8_t { Enter, Stay, Exit };

    Phase phase = Phase::Enter;
    ColliderId a;
    ColliderId b;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;

    constexpr bool involves(ColliderId id) const { return a == id || b == id; }
    // The other side of the pair, seen from `self` (null when self is not in the pair).
    constexpr ColliderId other(ColliderId self) const { return a == self ? b : (b == self ? a : ColliderId{}); }
};

}  // namespace cb
