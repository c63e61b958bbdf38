#pragma once
// "NavMeshSurface": how the scene's navigation mesh is cut. Optional; without one the defaults of
// NavMeshSettings hold and the whole scene's geometry counts.
//
// Fields (metres, degrees): agentRadius 0.5, agentHeight 2, maxClimb 0.4, maxSlope 45, cellSize
// 0.2, cellHeight 0.1, tileSize 48 (cells), childrenOnly false.
//
// - The first NavMeshSurface that is enabled on an active object (file order, depth first) when
//   the mesh is cut is the one read; others are ignored.
// - childrenOnly: only colliders on the surface's own object and below it count (a level's
//   walkable part under one root, the decoration elsewhere).
// - Read when the mesh is cut (scene activation, NavigationSystem::rebuild); changing a field later
//   changes nothing until then. Out-of-range values make the build fail with its one line.

#include "platform/core/Component.h"
#include "platform/nav/NavMeshSettings.h"

namespace cb {

class NavMeshSurface : public Component {
public:
    NavMeshSettings settings() const;
    bool childrenOnly() const { return childrenOnly_; }
    void setChildrenOnly(bool only) { childrenOnly_ = only; }

    // Makes sure the scene's navigation system exists before the scene is activated, so that a
    // scene with a surface and no agents yet is still cut at load.
    void onCreated() override;

private:
    float agentRadius_ = 0.5f;
    float agentHeight_ = 2.0f;
    float maxClimb_ = 0.4f;
    float maxSlope_ = 45.0f;
    float cellSize_ = 0.2f;
    float cellHeight_ = 0.1f;
    int tileSize_ = 48;
    bool childrenOnly_ = false;
    static const bool registered_;
};

}  // namespace cb
