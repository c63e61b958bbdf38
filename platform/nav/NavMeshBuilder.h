#pragma once
// Cuts walkable geometry into tile-cache layers with Recast and sets up the tile cache, the Detour
// mesh and its query on a NavMesh::Impl. Used by NavMesh::build only.

#include <string>

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshImpl.h"

namespace cb::nav {

class NavMeshBuilder {
public:
    // Fills `mesh` (whose settings and source are set); on failure returns the error and why.
    static NavBuildError build(const NavGeometry& geometry, NavMesh::Impl& mesh, std::string& why);
};

}  // namespace cb::nav
