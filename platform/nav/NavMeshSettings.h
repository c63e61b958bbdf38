#pragma once
// How a navigation mesh is cut from walkable geometry.
//
// - Lengths in metres, angles in degrees, world space (y up).
// - The agent values describe the largest agent that should fit: walls are kept `agentRadius` away,
//   ceilings lower than `agentHeight` block, steps up to `agentMaxClimb` are walked over, slopes up to
//   `agentMaxSlope` are walkable.
// - Voxels are `cellSize` wide and `cellHeight` tall; smaller cells follow the geometry closer and
//   build slower. A tile is `tileSize` cells square; an obstacle re-cuts only the tiles it touches,
//   so keep obstacles smaller than a tile (a larger one is carved only partly, with a warning).
// - Out-of-range values make the build fail with a message; nothing is clamped silently.

#include "platform/core/Math.h"

namespace cb {

struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;

    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int tileSize = 48;

    float maxSimplificationError = 1.3f;  // cells: how far a simplified border may stray

    // Half extents of the box searched around a point that must land on the mesh (a path's start
    // and end, an agent being placed, a destination). A point farther away is off the mesh.
    Vec3 snapExtents{2.0f, 4.0f, 2.0f};

    int maxObstacles = 256;
    // A carving obstacle is cut again only after it has moved this far from where it was cut.
    float obstacleMoveThreshold = 0.1f;
};

}  // namespace cb
