#pragma once
// NavMesh's insides, shared by NavMesh.cpp and NavMeshBuilder.cpp only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/nav/NavDetour.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavTileCompressor.h"
#include "platform/nav/NavTileMeshProcess.h"

namespace cb {

struct NavMesh::Impl {
    struct ObstacleSlot {
        std::uint32_t generation = 1;
        bool alive = false;
        bool enabled = false;
        bool dirty = false;  // shape or switch changed since it was last cut
        bool warnedTooWide = false;
        NavObstacleShape shape;  // as last asked
        Vec3 carvedCenter{};     // where it was last cut
        dtObstacleRef ref = 0;   // 0 while nothing is cut
    };

    NavMeshSettings settings;
    std::string source;
    float boundsMin[3]{};
    float boundsMax[3]{};
    int tileCount = 0;

    // The tile cache keeps pointers to these three: they are declared first so they outlive it.
    dtTileCacheAlloc allocator;
    nav::NavTileCompressor compressor;
    nav::NavTileMeshProcess meshProcess;
    nav::TileCachePtr tileCache;
    nav::NavMeshPtr navMesh;
    nav::NavMeshQueryPtr query;
    dtQueryFilter filter;

    // Query buffers, made once.
    std::array<dtPolyRef, nav::kMaxPathPolys> pathPolys{};
    std::array<float, NavPath::kMaxCorners * 3> cornerVerts{};
    std::array<unsigned char, NavPath::kMaxCorners> cornerFlags{};
    std::array<dtPolyRef, NavPath::kMaxCorners> cornerPolys{};

    std::vector<ObstacleSlot> obstacles;
    std::vector<std::uint32_t> freeObstacles;
    std::vector<dtObstacleRef> pendingRemovals;  // cut obstacles whose ids were removed
    int dirtyObstacles = 0;
    bool cutting = false;  // tile-cache requests are in flight

    dtPolyRef snap(const float* position, float* nearest) const;
};

}  // namespace cb
