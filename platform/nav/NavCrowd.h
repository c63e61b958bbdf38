#pragma once
// Agents that walk a NavMesh, moved together by Detour's crowd (steering, avoiding each other,
// keeping out of walls and obstacles).
//
// Agents:
// - Made and destroyed through NavAgentId; a stale id logs one line naming the call and the call
//   does nothing (getters return zero values). The name given at creation appears in log lines.
// - An enabled agent stands on the mesh (snapped to it when enabled or warped); a disabled one
//   keeps its last position, has no destination and takes no room in the crowd.
// - Positions are on the mesh surface, world space, metres; velocities in metres per second.
//
// Destinations:
// - setDestination plans at once: the new path's corners can be read straight after it. A
//   destination off the mesh, or a disabled or unplaced agent, returns false, keeps the previous
//   destination and logs a line naming the agent (once, until a destination is accepted again).
// - The agent walks until the rest of its path is no longer than its stopping distance, brakes to
//   rest a few centimetres inside it (never outside: what it stops for is in reach) and reports
//   hasArrived(). On that last stretch it no longer pushes away from agents standing near (a
//   chased player's obstacle), whose push would hold it outside for good. The same destination
//   given again is a no-op; a slightly moved one (a chased target) moves the end of the current
//   path without a new search.
// - stop() keeps the destination and brings the agent to rest; resume() walks on.
//
// Time:
// - update(dt) with game seconds: cuts pending obstacle changes into the mesh, then moves every
//   enabled agent. dt <= 0 moves nothing (a paused game).
// - A steady update allocates nothing.
//
// Without a mesh (its build failed) agents can still be made, enabled and placed; they never
// move and every destination is refused with a log line.
//
// The mesh must outlive the crowd.

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/nav/NavAgentId.h"
#include "platform/nav/NavAgentParams.h"
#include "platform/nav/NavCrowdSettings.h"
#include "platform/nav/NavPath.h"

namespace cb {

class NavMesh;

class NavCrowd {
public:
    explicit NavCrowd(NavMesh* mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    NavMesh* mesh() const;

    // --- Agents ---
    NavAgentId createAgent(std::string_view name, Vec3 position, const NavAgentParams& params = {},
                           bool enabled = true);
    void destroyAgent(NavAgentId id);
    bool isValid(NavAgentId id) const;
    std::size_t agentCount() const;

    void setEnabled(NavAgentId id, bool enabled);
    bool isEnabled(NavAgentId id) const;
    // Enabled and standing on the mesh: the agent can be given destinations.
    bool isOnMesh(NavAgentId id) const;

    const NavAgentParams& params(NavAgentId id) const;
    void setParams(NavAgentId id, const NavAgentParams& params);
    float speed(NavAgentId id) const;
    void setSpeed(NavAgentId id, float metresPerSecond);
    float stoppingDistance(NavAgentId id) const;
    void setStoppingDistance(NavAgentId id, float metres);

    // --- Movement ---
    bool setDestination(NavAgentId id, Vec3 destination);
    bool hasDestination(NavAgentId id) const;
    Vec3 destination(NavAgentId id) const;  // as given (not snapped)
    void clearDestination(NavAgentId id);
    // Within the stopping distance of the destination, at rest.
    bool hasArrived(NavAgentId id) const;
    // Path length left to the destination; 0 without one.
    float remainingDistance(NavAgentId id);
    // The corners of the agent's current path from where it stands; false (and an empty, invalid
    // path) without a destination.
    bool pathCorners(NavAgentId id, NavPath& path);

    void stop(NavAgentId id);
    void resume(NavAgentId id);
    bool isStopped(NavAgentId id) const;

    // Moves the agent at once to the point of the mesh nearest `position` (a disabled agent just
    // takes the position). It keeps its destination and plans again from there. False when the
    // position is off the mesh; the agent then stays where it was.
    bool warp(NavAgentId id, Vec3 position);
    Vec3 position(NavAgentId id) const;
    Vec3 velocity(NavAgentId id) const;

    void update(float dt);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace cb
