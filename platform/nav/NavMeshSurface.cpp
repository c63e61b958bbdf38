/*
 * Exposes the mesh-cutting values as scene fields and packs them into a settings struct on
 * request; nothing is checked here, so out-of-range values travel on unchanged.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/core/ClassRegistry.h"
#include "platform/nav/NavigationSystem.h"

namespace cb {

const bool NavMeshSurface::registered_ = registerClass<NavMeshSurface>("NavMeshSurface", [](auto& c) {
    c.field("agentRadius", &NavMeshSurface::agentRadius_)
        .field("agentHeight", &NavMeshSurface::agentHeight_)
        .field("maxClimb", &NavMeshSurface::maxClimb_)
        .field("maxSlope", &NavMeshSurface::maxSlope_)
        .field("cellSize", &NavMeshSurface::cellSize_)
        .field("cellHeight", &NavMeshSurface::cellHeight_)
        .field("tileSize", &NavMeshSurface::tileSize_)
        .field("childrenOnly", &NavMeshSurface::childrenOnly_);
});

void NavMeshSurface::onCreated() { NavigationSystem::of(engine()); }

NavMeshSettings NavMeshSurface::settings() const {
    // Simplification error, snap extents, obstacle limit and move threshold have no field on the
    // component, so they keep the struct's defaults.
    NavMeshSettings s;
    s.agentRadius = agentRadius_;
    s.agentHeight = agentHeight_;
    s.agentMaxClimb = maxClimb_;
    s.agentMaxSlope = maxSlope_;
    s.cellSize = cellSize_;
    s.cellHeight = cellHeight_;
    s.tileSize = tileSize_;
    return s;
}

}  // namespace cb
