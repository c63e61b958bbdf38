#pragma once
// The volume of a navigation obstacle, in world space.
//
// - A box has a full `size` along its own axes and turns by `yaw` degrees about the up axis (the
//   same yaw as a transform's Euler y); a cylinder stands upright with `size` = (2r, height, 2r).
// - `center` is the middle of the volume. The mesh is cut where the volume meets it, widened by the
//   mesh's agent radius so that agents keep their whole body out.

#include "platform/core/Math.h"

namespace cb {

struct NavObstacleShape {
    enum class Kind { Box, Cylinder };

    Kind kind = Kind::Box;
    Vec3 center{};
    Vec3 size{1.0f, 1.0f, 1.0f};
    float yaw = 0.0f;

    static NavObstacleShape box(Vec3 center, Vec3 size, float yawDegrees = 0.0f) {
        return {Kind::Box, center, size, yawDegrees};
    }
    static NavObstacleShape cylinder(Vec3 center, float radius, float height) {
        return {Kind::Cylinder, center, {2.0f * radius, height, 2.0f * radius}, 0.0f};
    }
};

}  // namespace cb
