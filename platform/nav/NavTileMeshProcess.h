#pragma once
// Gives every polygon the tile cache builds our walk flag, so query filters let it through
// (a polygon without flags is never walked).

#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include "platform/nav/NavDetour.h"

namespace cb::nav {

class NavTileMeshProcess final : public dtTileCacheMeshProcess {
public:
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kGroundArea;
            polyFlags[i] = kWalkFlag;
        }
    }
};

}  // namespace cb::nav
