#pragma once
// What of a scene its navigation mesh is cut from, and with which settings.
//
// Walkable geometry, in world space:
// - every BoxCollider and MeshCollider that is enabled and not a trigger, on an object active in
//   the hierarchy;
// - except where the object or one of its ancestors carries a Rigidbody (a body means it moves:
//   crates, vehicles, the player, kinematic doors), a NavMeshAgent (a walker's own collider) or a
//   NavMeshObstacle (carved or avoided instead);
// - spheres and capsules never count: they are bodies and props, not floors or walls.
// The first enabled NavMeshSurface on an active object gives the settings and, with childrenOnly,
// limits the search to its own subtree; without one the NavMeshSettings defaults hold.
//
// Read when the mesh is cut; nothing is kept.

#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshSettings.h"

namespace cb {

class Scene;

struct NavSceneGeometry {
    NavGeometry geometry;
    NavMeshSettings settings;
    int colliders = 0;  // how many colliders gave triangles

    static NavSceneGeometry gather(const Scene& scene);
};

}  // namespace cb
