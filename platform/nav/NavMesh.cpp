/*
 * Plans paths over a tiled Detour mesh and cuts obstacles into it while it is in use. build() has
 * the builder fill one Impl, and everything else works on that shared state. The obstacle calls
 * only edit slots and mark them dirty; update() later turns dirty slots and pending removals into
 * tile cache requests and rebuilds the tiles they touch. Queries therefore see an obstacle change
 * only after update() has run. An obstacle id pairs a slot index with a generation, so an id kept
 * after its obstacle was removed no longer matches once the slot is reused.
 */
#include "platform/nav/NavMesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshImpl.h"

namespace cb {
namespace {

// Each tile-cache request touches at most DT_MAX_TOUCHED_TILES tiles and one cache update takes
// at most 64 of them; more in one go would be dropped by Detour without a word, so obstacle
// changes go in rounds of this many requests.
constexpr int kRequestsPerRound = 8;
// Bounds the work of one update() to 64 rounds of 8 requests, 512 in all. A moved obstacle costs
// two requests, so that is 256 moves; what is left stays dirty or pending for the next call.
constexpr int kMaxRounds = 64;
// One step rebuilds at most one tile, so a full round of 64 touched tiles fits well within this
// limit.
constexpr int kMaxCacheSteps = 512;

// Tells a full request queue, which drains as the cache updates and is worth another try, from
// other failures such as having no obstacle left to hand out.
bool queueFull(dtStatus status) { return dtStatusFailed(status) && dtStatusDetail(status, DT_BUFFER_TOO_SMALL); }

}  // namespace

// Detour reports success with a zero ref when no polygon lies in the search box, so a failure and
// an empty result both come back as 0. `nearest` is meaningful only with a non-zero ref. The
// extents are half sizes: 2 on x searches from x - 2 to x + 2.
dtPolyRef NavMesh::Impl::snap(const float* position, float* nearest) const {
    dtPolyRef ref = 0;
    const nav::Float3 extents(settings.snapExtents);
    if (dtStatusFailed(query->findNearestPoly(position, extents, &filter, &ref, nearest))) return 0;
    return ref;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

// Returns either a mesh or an error with its reason, never both. On failure the half-filled Impl
// is destroyed with the local owner.
NavMeshBuildResult NavMesh::build(const NavGeometry& geometry, const NavMeshSettings& settings,
                                  std::string_view source) {
    std::unique_ptr<NavMesh> mesh(new NavMesh());
    Impl& m = *mesh->impl_;
    m.settings = settings;
    m.source = std::string(source);
    std::string why;
    const NavBuildError error = nav::NavMeshBuilder::build(geometry, m, why);
    if (error != NavBuildError::None) {
        Log::warning("navigation mesh of '", source, "' was not built: ", why, "; the scene goes on without one");
        return {nullptr, error, why};
    }
    // Reserved up front so that obstacle changes within the configured maximum need not grow these
    // lists. This is no cap: addObstacle accepts more, and the limit shows only when update() asks
    // the cache for room.
    m.obstacles.reserve(static_cast<std::size_t>(settings.maxObstacles));
    m.freeObstacles.reserve(static_cast<std::size_t>(settings.maxObstacles));
    m.pendingRemovals.reserve(static_cast<std::size_t>(settings.maxObstacles));
    Log::debug("navigation mesh of '", source, "': ", m.tileCount, " tiles, ", mesh->polygonCount(), " polygons");
    return {std::move(mesh), NavBuildError::None, {}};
}

const NavMeshSettings& NavMesh::settings() const { return impl_->settings; }
const std::string& NavMesh::source() const { return impl_->source; }
Vec3 NavMesh::boundsMin() const { return nav::toVec3(impl_->boundsMin); }
Vec3 NavMesh::boundsMax() const { return nav::toVec3(impl_->boundsMax); }
int NavMesh::tileCount() const { return impl_->tileCount; }

int NavMesh::polygonCount() const {
    // The const reference matters: Detour's public getTile is the const overload, while the
    // non-const one is private. Unused tile places have no header and are skipped.
    const dtNavMesh& mesh = *impl_->navMesh;
    int polygons = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile != nullptr && tile->header != nullptr) polygons += tile->header->polyCount;
    }
    return polygons;
}

// --- Queries ---

std::optional<Vec3> NavMesh::snapToMesh(Vec3 position) {
    float nearest[3];
    if (impl_->snap(nav::Float3(position), nearest) == 0) return std::nullopt;
    return nav::toVec3(nearest);
}

// Snaps both ends, finds the corridor of polygons between them, then pulls it tight into corners.
// The path is cleared first so that no early return leaves corners of an earlier query. The
// polygon and corner buffers belong to the mesh and are overwritten by each call, so two calls
// must not overlap.
NavPathStatus NavMesh::findPath(Vec3 start, Vec3 end, NavPath& path) {
    Impl& m = *impl_;
    path.clear();
    float from[3];
    float to[3];
    const dtPolyRef startRef = m.snap(nav::Float3(start), from);
    if (startRef == 0) return NavPathStatus::Invalid;
    const dtPolyRef endRef = m.snap(nav::Float3(end), to);
    if (endRef == 0) return NavPathStatus::Invalid;

    int polyCount = 0;
    dtStatus status =
        m.query->findPath(startRef, endRef, from, to, &m.filter, m.pathPolys.data(), &polyCount, nav::kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return NavPathStatus::Invalid;

    // An unreachable end leads to the nearest point of the last polygon reached.
    const bool partial = m.pathPolys[static_cast<std::size_t>(polyCount - 1)] != endRef;
    // Also reached when the corridor fills all kMaxPathPolys entries before the end. `to` is moved
    // onto the last polygon in place, because the corner search below must end inside the corridor
    // it is given.
    if (partial && dtStatusFailed(m.query->closestPointOnPoly(m.pathPolys[static_cast<std::size_t>(polyCount - 1)], to,
                                                              to, nullptr)))
        return NavPathStatus::Invalid;

    int cornerCount = 0;
    status =
        m.query->findStraightPath(from, to, m.pathPolys.data(), polyCount, m.cornerVerts.data(), m.cornerFlags.data(),
                                  m.cornerPolys.data(), &cornerCount, static_cast<int>(NavPath::kMaxCorners));
    if (dtStatusFailed(status) || cornerCount == 0) return NavPathStatus::Invalid;
    for (int i = 0; i < cornerCount; ++i) path.addCorner(nav::toVec3(&m.cornerVerts[static_cast<std::size_t>(3 * i)]));
    const NavPathStatus result = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    path.setStatus(result);
    return result;
}

// --- Obstacles ---

namespace {

// The returned pointer points into the obstacles vector, so it must not be kept across
// addObstacle, which may grow the vector. isValid makes the same test without logging.
NavMesh::Impl::ObstacleSlot* findSlot(NavMesh::Impl& m, NavObstacleId id, const char* what) {
    if (id.index < m.obstacles.size()) {
        NavMesh::Impl::ObstacleSlot& slot = m.obstacles[id.index];
        if (slot.alive && slot.generation == id.generation) return &slot;
    }
    Log::warning("navigation mesh of '", m.source, "': ", what, " with a stale obstacle id (", id.index, ", ",
                 id.generation, ")");
    return nullptr;
}

// The flag keeps dirtyObstacles equal to the number of dirty slots however often one changes
// between updates; update() relies on that count to stop early.
void markDirty(NavMesh::Impl& m, NavMesh::Impl::ObstacleSlot& slot) {
    if (slot.dirty) return;
    slot.dirty = true;
    ++m.dirtyObstacles;
}

// Widens the obstacle by the agent radius (the tile cache does not erode around obstacles) and
// reaches a step below it, so that it meets a floor it stands on.
dtStatus cut(NavMesh::Impl& m, NavMesh::Impl::ObstacleSlot& slot) {
    const NavMeshSettings& s = m.settings;
    const NavObstacleShape& shape = slot.shape;
    const Vec3 c = shape.center;
    // For example, a 2 x 1 x 2 box centred at y = 0.5, with agent radius 0.5 and climb 0.4, gets
    // half sizes 1, 0.5, 1. It is cut from y = -0.4 to 1, with 1.5 m to each side of its centre.
    const Vec3 h{std::fabs(shape.size.x) * 0.5f, std::fabs(shape.size.y) * 0.5f, std::fabs(shape.size.z) * 0.5f};
    const float r = s.agentRadius;
    const float bottom = c.y - h.y - s.agentMaxClimb;
    const float top = c.y + h.y;

    const float tileWidth = static_cast<float>(s.tileSize) * s.cellSize;
    // A box is measured by its widened diagonal, which holds for any yaw: half sizes of 1.5 give
    // about 4.24 m. The warning is given once per obstacle, as only addObstacle resets the flag.
    const float footprint = shape.kind == NavObstacleShape::Kind::Cylinder ? 2.0f * (std::max(h.x, h.z) + r)
                                                                           : 2.0f * std::hypot(h.x + r, h.z + r);
    if (footprint > tileWidth && !slot.warnedTooWide) {
        slot.warnedTooWide = true;
        Log::warning("navigation mesh of '", m.source, "': an obstacle at ", c, " is wider than a tile (", footprint,
                     " m > ", tileWidth, " m) and may be carved only in part");
    }

    // The wider of the x and z half sizes sets the radius, so unequal sizes still give a round
    // cut. Detour takes the base of the cylinder here, not its centre.
    if (shape.kind == NavObstacleShape::Kind::Cylinder) {
        const float base[3]{c.x, bottom, c.z};
        return m.tileCache->addObstacle(base, std::max(h.x, h.z) + r, top - bottom, &slot.ref);
    }
    // Whole turns such as 0, 360 or -720 degrees use the axis-aligned form, given as two corners.
    // Other angles need a centre and half sizes, so the centre height is the middle of the lowered
    // range: 0.3 for a range of -0.4 to 1.
    if (std::fmod(shape.yaw, 360.0f) == 0.0f) {
        const float bmin[3]{c.x - h.x - r, bottom, c.z - h.z - r};
        const float bmax[3]{c.x + h.x + r, top, c.z + h.z + r};
        return m.tileCache->addBoxObstacle(bmin, bmax, &slot.ref);
    }
    const float center[3]{c.x, 0.5f * (bottom + top), c.z};
    const float half[3]{h.x + r, 0.5f * (top - bottom), h.z + r};
    return m.tileCache->addBoxObstacle(center, half, shape.yaw * kDegToRad, &slot.ref);
}

}  // namespace

NavObstacleId NavMesh::addObstacle(const NavObstacleShape& shape, bool enabled) {
    Impl& m = *impl_;
    std::uint32_t index;
    if (!m.freeObstacles.empty()) {
        index = m.freeObstacles.back();
        m.freeObstacles.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m.obstacles.size());
        m.obstacles.emplace_back();
    }
    // The slot's generation is left alone, since removeObstacle has already advanced it. All other
    // state that a former owner could leave behind is reset, except carvedCenter, which update()
    // sets on carving.
    Impl::ObstacleSlot& slot = m.obstacles[index];
    slot.alive = true;
    slot.enabled = enabled;
    slot.dirty = false;
    slot.warnedTooWide = false;
    slot.shape = shape;
    slot.ref = 0;
    if (enabled) markDirty(m, slot);
    return {index, slot.generation};
}

void NavMesh::removeObstacle(NavObstacleId id) {
    Impl& m = *impl_;
    Impl::ObstacleSlot* slot = findSlot(m, id, "removeObstacle");
    if (slot == nullptr) return;
    // The ref moves to its own list because the slot may be reused before update() runs, while the
    // old cut is still in the mesh.
    if (slot->ref != 0) m.pendingRemovals.push_back(slot->ref);
    if (slot->dirty) --m.dirtyObstacles;
    slot->alive = false;
    slot->dirty = false;
    slot->ref = 0;
    // Invalidates the ids handed out so far; 0 is skipped when the counter wraps.
    if (++slot->generation == 0) slot->generation = 1;
    m.freeObstacles.push_back(id.index);
}

bool NavMesh::isValid(NavObstacleId id) const {
    return id.index < impl_->obstacles.size() && impl_->obstacles[id.index].alive &&
           impl_->obstacles[id.index].generation == id.generation;
}

void NavMesh::setObstacleShape(NavObstacleId id, const NavObstacleShape& shape) {
    Impl::ObstacleSlot* slot = findSlot(*impl_, id, "setObstacleShape");
    if (slot == nullptr) return;
    slot->shape = shape;
    // A disabled obstacle that was never cut needs no work now; cut() reads the stored shape when
    // it is enabled.
    if (slot->enabled || slot->ref != 0) markDirty(*impl_, *slot);
}

void NavMesh::setObstaclePosition(NavObstacleId id, Vec3 center) {
    Impl::ObstacleSlot* slot = findSlot(*impl_, id, "setObstaclePosition");
    if (slot == nullptr) return;
    slot->shape.center = center;
    // Compared with the centre last cut, not the last one given, so small moves add up. With a
    // threshold of 0.1, steps of 0.03 mark the slot on the fourth, at 0.12.
    if (slot->enabled && distance(center, slot->carvedCenter) > impl_->settings.obstacleMoveThreshold)
        markDirty(*impl_, *slot);
}

void NavMesh::setObstacleEnabled(NavObstacleId id, bool enabled) {
    Impl::ObstacleSlot* slot = findSlot(*impl_, id, "setObstacleEnabled");
    if (slot == nullptr || slot->enabled == enabled) return;
    slot->enabled = enabled;
    markDirty(*impl_, *slot);
}

bool NavMesh::isObstacleEnabled(NavObstacleId id) const {
    const Impl::ObstacleSlot* slot = findSlot(*impl_, id, "isObstacleEnabled");
    return slot != nullptr && slot->enabled;
}

NavObstacleShape NavMesh::obstacleShape(NavObstacleId id) const {
    const Impl::ObstacleSlot* slot = findSlot(*impl_, id, "obstacleShape");
    return slot != nullptr ? slot->shape : NavObstacleShape{};
}

std::size_t NavMesh::obstacleCount() const { return impl_->obstacles.size() - impl_->freeObstacles.size(); }

bool NavMesh::isUpToDate() const {
    return impl_->dirtyObstacles == 0 && impl_->pendingRemovals.empty() && !impl_->cutting;
}

void NavMesh::update() {
    Impl& m = *impl_;
    if (isUpToDate()) return;

    for (int round = 0; round < kMaxRounds; ++round) {
        int requests = 0;
        bool full = false;
        while (!m.pendingRemovals.empty() && requests < kRequestsPerRound) {
            // A ref leaves the list only once the cache has taken the request, so a full queue
            // loses nothing.
            if (queueFull(m.tileCache->removeObstacle(m.pendingRemovals.back()))) {
                full = true;
                break;
            }
            m.pendingRemovals.pop_back();
            ++requests;
            m.cutting = true;
        }
        for (std::size_t i = 0; i < m.obstacles.size() && m.dirtyObstacles > 0 && !full; ++i) {
            // A changed obstacle may need a removal and an addition, so both must fit: after 7
            // requests the next one waits for another round.
            if (requests + 2 > kRequestsPerRound) break;
            Impl::ObstacleSlot& slot = m.obstacles[i];
            if (!slot.alive || !slot.dirty) continue;
            if (slot.ref != 0) {
                if (queueFull(m.tileCache->removeObstacle(slot.ref))) break;
                // Cleared at once, so that if the addition below meets a full queue, the still
                // dirty slot is only added next round and not removed twice.
                slot.ref = 0;
                ++requests;
                m.cutting = true;
            }
            if (slot.enabled) {
                const dtStatus status = cut(m, slot);
                if (queueFull(status)) break;
                ++requests;
                if (dtStatusFailed(status)) {
                    slot.ref = 0;
                    Log::warning("navigation mesh of '", m.source, "': no room for another obstacle (",
                                 m.settings.maxObstacles, " at most); the one at ", slot.shape.center,
                                 " is not carved");
                } else {
                    slot.carvedCenter = slot.shape.center;
                    m.cutting = true;
                }
            }
            // Also cleared when there was no room, so the warning comes once per change and not on
            // every update.
            slot.dirty = false;
            --m.dirtyObstacles;
        }

        // With nothing queued the cache is left alone, as when an obstacle was enabled and
        // disabled again before any update.
        bool upToDate = !m.cutting;
        for (int step = 0; step < kMaxCacheSteps && !upToDate; ++step) {
            if (dtStatusFailed(m.tileCache->update(0.0f, m.navMesh.get(), &upToDate))) break;
        }
        // Work left over when the steps run out or the cache fails keeps isUpToDate() false, so
        // the next update() carries on even without new changes.
        m.cutting = !upToDate;
        if (m.dirtyObstacles == 0 && m.pendingRemovals.empty()) break;
    }
}

// These pointers are borrowed: the mesh keeps ownership, so callers must not free them or use them
// after it is destroyed.
dtNavMesh* NavMesh::detourNavMesh() { return impl_->navMesh.get(); }
dtNavMeshQuery* NavMesh::detourQuery() { return impl_->query.get(); }
const dtQueryFilter* NavMesh::detourFilter() const { return &impl_->filter; }

}  // namespace cb
