#pragma once
// A navigation mesh cut by Recast from walkable geometry, with Detour path queries and obstacles
// that carve holes in it.
//
// Building:
// - build() never throws: it returns the mesh, or no mesh with the reason and a warning line that
//   names the source (the scene or file the geometry came from). A scene without a mesh goes on;
//   its agents simply stay where they are.
// - The mesh is tiled and kept in a tile cache, so obstacles re-cut only the tiles they touch.
//
// Queries:
// - A point lands on the mesh when a polygon lies within `snapExtents` of it (NavMeshSettings);
//   otherwise it is off the mesh and the query fails. Saying which object asked is the caller's job.
// - Queries reuse buffers made with the mesh: none allocates. They change the query state, hence
//   non-const; one thread only.
//
// Obstacles:
// - Added, moved, reshaped, switched and removed at any time through their ids; a stale id logs a
//   line and is ignored. Changes are cut into the mesh by the next update(), which NavCrowd::update
//   calls before moving its agents (call it yourself when using the mesh without a crowd).
// - Holes are widened by the mesh's agent radius, so agents keep their whole body out, and their
//   paths go around. A moving obstacle is cut again only after moving obstacleMoveThreshold.
// - Re-cutting a tile makes Detour allocate the tile's new data: frames in which no obstacle
//   changes allocate nothing.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/NavObstacleId.h"
#include "platform/nav/NavObstacleShape.h"
#include "platform/nav/NavPath.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace cb {

class NavMesh;

enum class NavBuildError { None, BadSettings, EmptyGeometry, BadGeometry, NothingWalkable, TooLarge, LibraryFailure };

struct NavMeshBuildResult {
    std::unique_ptr<NavMesh> mesh;  // empty when the build failed
    NavBuildError error = NavBuildError::None;
    std::string message;  // why it failed; empty on success

    explicit operator bool() const { return mesh != nullptr; }
};

class NavMesh {
public:
    static NavMeshBuildResult build(const NavGeometry& geometry, const NavMeshSettings& settings,
                                    std::string_view source);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavMeshSettings& settings() const;
    const std::string& source() const;
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    int tileCount() const;
    int polygonCount() const;

    // --- Queries ---
    // The point of the mesh nearest to `position`, or nothing when it is off the mesh.
    std::optional<Vec3> snapToMesh(Vec3 position);
    // Fills `path` with the corners from start to end and returns its status (also in the path).
    NavPathStatus findPath(Vec3 start, Vec3 end, NavPath& path);

    // --- Obstacles ---
    NavObstacleId addObstacle(const NavObstacleShape& shape, bool enabled = true);
    void removeObstacle(NavObstacleId id);
    bool isValid(NavObstacleId id) const;
    void setObstacleShape(NavObstacleId id, const NavObstacleShape& shape);
    void setObstaclePosition(NavObstacleId id, Vec3 center);
    void setObstacleEnabled(NavObstacleId id, bool enabled);
    bool isObstacleEnabled(NavObstacleId id) const;
    NavObstacleShape obstacleShape(NavObstacleId id) const;
    std::size_t obstacleCount() const;
    // Cuts pending obstacle changes into the mesh.
    void update();
    // True when every obstacle change has been cut.
    bool isUpToDate() const;

    // --- The Detour objects underneath, for the crowd and for measuring the bare library ---
    dtNavMesh* detourNavMesh();
    dtNavMeshQuery* detourQuery();
    const dtQueryFilter* detourFilter() const;

    struct Impl;

private:
    NavMesh();
    std::unique_ptr<Impl> impl_;
};

}  // namespace cb
