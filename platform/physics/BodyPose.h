#pragma once
// The owner's world pose of a dynamic body after a step, for the engine to copy to its transform.

#include "platform/core/Math.h"
#include "platform/physics/ColliderId.h"

#include <cstdint>

namespace cb {

struct BodyPose {
    ColliderId collider;
    std::uint64_t userValue = 0;
    Vec3 position;
    Quat rotation;
};

}  // namespace cb
