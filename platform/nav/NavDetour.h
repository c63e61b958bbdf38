#pragma once
// Shared between the navigation sources only: conversions to Detour's float triples, owners for
// Detour's objects, and the flags our polygons carry.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"

namespace cb::nav {

static_assert(sizeof(dtPolyRef) == 4, "the navigation code expects 32-bit polygon refs");

// Every polygon we build is walkable ground; filters pass this flag.
inline constexpr unsigned short kWalkFlag = 1;
inline constexpr unsigned char kGroundArea = 0;

inline constexpr int kMaxPathPolys = 256;
inline constexpr int kMaxQueryNodes = 2048;

struct Float3 {
    float v[3];
    explicit Float3(Vec3 p) : v{p.x, p.y, p.z} {}
    operator const float*() const { return v; }
};

inline Vec3 toVec3(const float* p) { return {p[0], p[1], p[2]}; }
inline void store(Vec3 p, float* out) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

struct FreeNavMesh {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct FreeNavMeshQuery {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct FreeTileCache {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct FreeCrowd {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

using NavMeshPtr = std::unique_ptr<dtNavMesh, FreeNavMesh>;
using NavMeshQueryPtr = std::unique_ptr<dtNavMeshQuery, FreeNavMeshQuery>;
using TileCachePtr = std::unique_ptr<dtTileCache, FreeTileCache>;
using CrowdPtr = std::unique_ptr<dtCrowd, FreeCrowd>;

}  // namespace cb::nav
