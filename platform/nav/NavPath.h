#pragma once
// The corners of a path over a navigation mesh: where it starts, every turn, where it ends.
//
// - Corners are world positions on the mesh surface; the first is the start snapped onto the mesh,
//   the last the end (or, for a partial path, the reachable point nearest to it).
// - Complete: the end was reached. Partial: the end is on the mesh but cannot be reached from the
//   start, so the path leads as near as it can. Invalid: no path (start or end off the mesh, no
//   mesh); no corners.
// - A path holds room for kMaxCorners corners, made once; filling it again allocates nothing.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

enum class NavPathStatus { Invalid, Partial, Complete };

class NavPath {
public:
    static constexpr std::size_t kMaxCorners = 256;

    NavPath();

    NavPathStatus status() const { return status_; }
    bool found() const { return status_ != NavPathStatus::Invalid; }
    std::span<const Vec3> corners() const { return corners_; }
    std::size_t cornerCount() const { return corners_.size(); }
    // Length along the corners, metres.
    float length() const;

    void clear();
    // Filled by the navigation code; a corner past kMaxCorners is dropped.
    void setStatus(NavPathStatus status) { status_ = status; }
    void addCorner(Vec3 corner);

private:
    std::vector<Vec3> corners_;
    NavPathStatus status_ = NavPathStatus::Invalid;
};

}  // namespace cb
