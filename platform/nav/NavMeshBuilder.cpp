/*
 * Turns walkable triangles into a tiled Detour mesh, the tile cache that can re-cut it and a path
 * query. build() checks its input, sizes the grid, sorts triangles into tiles and has
 * buildTileLayers() run Recast on tiles that have any; the layers then go to the tile cache, which
 * makes the mesh tiles. CutCache replaces both cutting stages when the same geometry and settings
 * come again, though the Detour objects are still set up anew. Layer memory stays with OwnedLayers
 * until the tile cache accepts it. A failure returns at once with its reason and may leave the
 * mesh partly filled.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourCommon.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/nav/NavBuildContext.h"

namespace cb::nav {
namespace {

// Detour packs salt, tile and polygon into 32 bits and wants at least 10 bits of salt.
constexpr int kRefBits = 22;
// Leaves at most 22 - 8 = 14 bits for tiles, which is 16384 tile layers, and room for at least 256
// polygons in a tile.
constexpr int kMinPolyBits = 8;
constexpr int kMaxLayersPerTile = 32;
constexpr int kMaxLayerSide = 255;  // layer sizes are stored in a byte

// What Recast allocates must go back through its own matching free function. With these deleters
// the early returns in buildTileLayers() release whatever exists at that point.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompactHeightfield {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeLayerSet {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// A built layer, owned here until the tile cache takes it.
struct LayerData {
    // A bare pointer that frees nothing itself: copying a LayerData copies the address, not the
    // bytes, and OwnedLayers does the freeing.
    unsigned char* data = nullptr;
    int size = 0;
};

// Frees on destruction whatever was not handed over. An entry whose data was set to null is
// skipped by dtFree, which is how build() gives a layer away. Pass it by reference only, as a copy
// would free the same layers again.
struct OwnedLayers {
    std::vector<LayerData> layers;
    ~OwnedLayers() {
        for (const LayerData& layer : layers) dtFree(layer.data);
    }
};

// Sizes in whole cells: walkableHeight and walkableClimb count cell heights, while the tile,
// border and radius count cells across.
struct Grid {
    int cellsPerTile = 0;
    int border = 0;  // cells around a tile rasterised with it, so its edges match the neighbours'
    int walkableHeight = 0;
    int walkableClimb = 0;
    int walkableRadius = 0;
    float tileWidth = 0;  // metres
    int tilesX = 0;
    int tilesZ = 0;
};

// Returns the first broken rule, or an empty string when all hold. The tests are written as
// negated comparisons so that NaN fails them too: NaN > 0 is false, hence refused.
std::string checkSettings(const NavMeshSettings& s) {
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f)) return "cell size and cell height must be above 0";
    if (!(s.agentRadius >= 0.0f)) return "agent radius must not be negative";
    if (!(s.agentHeight > 0.0f)) return "agent height must be above 0";
    if (!(s.agentMaxClimb >= 0.0f)) return "agent climb must not be negative";
    if (!(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f))
        return "agent slope must be at least 0 and below 90 degrees";
    if (s.tileSize < 8) return "tile size must be at least 8 cells";
    if (!(s.maxSimplificationError >= 0.0f)) return "simplification error must not be negative";
    if (!(s.snapExtents.x > 0.0f && s.snapExtents.y > 0.0f && s.snapExtents.z > 0.0f))
        return "snap extents must be above 0";
    if (s.maxObstacles < 1) return "room for at least one obstacle is needed";
    if (!(s.obstacleMoveThreshold >= 0.0f)) return "obstacle move threshold must not be negative";
    return {};
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rasterises one tile and appends its layers.
bool buildTileLayers(NavBuildContext& ctx, const NavMesh::Impl& mesh, const Grid& grid, int tx, int tz,
                     const float* verts, int vertCount, const int* tris, int triCount,
                     std::vector<unsigned char>& areas, NavTileCompressor& compressor, OwnedLayers& out) {
    const NavMeshSettings& s = mesh.settings;
    // With 48 cells per tile and a border of 5 the raster is 58 cells wide.
    const int side = grid.cellsPerTile + 2 * grid.border;
    float bmin[3];
    float bmax[3];
    // The tile's own square grown by the border on both sides. With cells of 0.25 m, 48 to a tile
    // and a border of 5, tile 1 covers 12 to 24 m from the mesh's corner and is rasterised from
    // 10.75 to 25.25 m.
    bmin[0] =
        mesh.boundsMin[0] + static_cast<float>(tx) * grid.tileWidth - static_cast<float>(grid.border) * s.cellSize;
    bmin[1] = mesh.boundsMin[1];
    bmin[2] =
        mesh.boundsMin[2] + static_cast<float>(tz) * grid.tileWidth - static_cast<float>(grid.border) * s.cellSize;
    bmax[0] = bmin[0] + static_cast<float>(side) * s.cellSize;
    bmax[1] = mesh.boundsMax[1];
    bmax[2] = bmin[2] + static_cast<float>(side) * s.cellSize;

    std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, side, side, bmin, bmax, s.cellSize, s.cellHeight)) return false;

    // The buffer is reused from tile to tile and Recast only marks the walkable triangles, so old
    // marks have to be wiped first.
    areas.assign(static_cast<std::size_t>(triCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, verts, vertCount, tris, triCount, areas.data());
    // Steep triangles are rasterised as well, with the null area: walls and ceilings must be there
    // to block the way and take away headroom.
    if (!rcRasterizeTriangles(&ctx, verts, vertCount, tris, areas.data(), triCount, *solid, grid.walkableClimb))
        return false;

    // The order matters. The first filter makes low obstacles within climbing height walkable,
    // such as kerbs and steps; the next two then take away ledges and places without headroom,
    // including any the first one had just opened.
    rcFilterLowHangingWalkableObstacles(&ctx, grid.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, grid.walkableHeight, grid.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, grid.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, FreeCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&ctx, grid.walkableHeight, grid.walkableClimb, *solid, *compact))
        return false;
    // The compact field holds all that is needed from here, so the larger one is released before
    // more memory is asked for.
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so an agent's
    // centre may stand anywhere that is left. The border lets a wall just outside the tile count
    // as well.
    if (!rcErodeWalkableArea(&ctx, grid.walkableRadius, *compact)) return false;

    std::unique_ptr<rcHeightfieldLayerSet, FreeLayerSet> layerSet(rcAllocHeightfieldLayerSet());
    // Passing the border makes Recast trim it off again, so neighbouring layers meet at the tile's
    // edge without overlapping.
    if (!layerSet || !rcBuildHeightfieldLayers(&ctx, *compact, grid.border, grid.walkableHeight, *layerSet))
        return false;

    // Layers past the 32nd in one tile are left out, and the tile still counts as built.
    const int layerCount = std::min(layerSet->nlayers, kMaxLayersPerTile);
    for (int i = 0; i < layerCount; ++i) {
        const rcHeightfieldLayer& layer = layerSet->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour calls the second axis of its tile grid y; here it runs along world z.
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        // These sizes fit in a byte because build() refuses tiles that are wider than
        // kMaxLayerSide with their border.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);

        LayerData built;
        const dtStatus status = dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                      &built.data, &built.size);
        if (dtStatusFailed(status)) return false;
        // Stored at once, so that the layers made so far are freed by their owner if a later one
        // fails.
        out.layers.push_back(built);
    }
    return true;
}

// What the last few distinct geometries were cut into: their tile layers and the mesh tiles built
// from them before any obstacle. A level loaded again (every restart, every next level in the same
// scene) has the same walkable geometry and would otherwise cut it all over again: cutting is most
// of a scene load. Both are a pure function of the geometry and the settings that shape them, and
// added in the order they were built they give the very mesh a new cut would (the same tiles at
// the same references). Bounded, so that memory stays flat however many loads a run makes.
class CutCache {
public:
    // Holds the full geometry rather than a hash of it, so that two different scenes can never be
    // taken for the same cut.
    struct Key {
        std::vector<Vec3> vertices;
        std::vector<int> indices;
        std::array<float, 7> shape{};  // the settings the cut depends on
        int tileSize = 0;
        bool operator==(const Key& o) const {
            // The cheap comparisons and the indices come first, so most mismatches end before the
            // vertices are walked.
            if (shape != o.shape || tileSize != o.tileSize || indices != o.indices) return false;
            if (vertices.size() != o.vertices.size()) return false;
            for (std::size_t i = 0; i < vertices.size(); ++i)
                if (vertices[i].x != o.vertices[i].x || vertices[i].y != o.vertices[i].y ||
                    vertices[i].z != o.vertices[i].z)
                    return false;
            return true;
        }
    };
    struct Cut {
        std::vector<std::vector<unsigned char>> layers;  // as handed to the tile cache
        std::vector<std::vector<unsigned char>> tiles;   // the mesh's tiles, in the order they were added
    };

    // A setting that changes the cut must be listed here, or a scene would get the mesh of another
    // setting. Snap extents, obstacle room and move threshold are left out because neither layers
    // nor tiles depend on them.
    static Key keyOf(const NavGeometry& geometry, const NavMeshSettings& s) {
        return {geometry.vertices(),
                geometry.indices(),
                {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                 s.maxSimplificationError},
                s.tileSize};
    }

    // The caller shares ownership of the cut, so it stays usable even if another build pushes the
    // entry out meanwhile.
    std::shared_ptr<const Cut> find(const Key& key) {
        std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_)
            if (entry.key == key) return entry.cut;
        return nullptr;
    }

    void keep(Key key, std::shared_ptr<const Cut> cut) {
        std::lock_guard lock(mutex_);
        // Drops the entry kept longest, and a hit in find() does not renew one: with A, B, C and D
        // held, keeping E drops A even if A was just used.
        if (entries_.size() >= kEntries) entries_.erase(entries_.begin());
        entries_.push_back({std::move(key), std::move(cut)});
    }

    static CutCache& instance() {
        static CutCache cache;
        return cache;
    }

private:
    static constexpr std::size_t kEntries = 4;
    struct Entry {
        Key key;
        std::shared_ptr<const Cut> cut;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// A copy in Detour's own memory, for a tile cache or mesh that frees what it is given.
unsigned char* detourCopy(const std::vector<unsigned char>& bytes) {
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (data) std::copy(bytes.begin(), bytes.end(), data);
    return data;
}

}  // namespace

// Expects mesh.settings and mesh.source to be filled in already. On failure `why` holds the reason
// and the mesh is not fit for use.
NavBuildError NavMeshBuilder::build(const NavGeometry& geometry, NavMesh::Impl& mesh, std::string& why) {
    const NavMeshSettings& s = mesh.settings;
    why = checkSettings(s);
    if (!why.empty()) return NavBuildError::BadSettings;

    if (geometry.empty()) {
        why = "no geometry was given";
        return NavBuildError::EmptyGeometry;
    }
    if (!geometry.problem().empty()) {
        why = geometry.problem();
        return NavBuildError::BadGeometry;
    }
    const std::vector<Vec3>& vertices = geometry.vertices();
    // Checked before the bounds are taken and before positions are turned into tile numbers, since
    // converting a non-finite value to int is undefined.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!finite(vertices[i])) {
            why = Log::concat("vertex ", i, " is not a finite position");
            return NavBuildError::BadGeometry;
        }
    }

    // Bounds of the geometry, with a cell of room below and an agent's height above the top floor.
    Vec3 lo = vertices.front();
    Vec3 hi = vertices.front();
    for (Vec3 v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    lo.y -= s.cellHeight;
    hi.y += s.agentHeight;
    store(lo, mesh.boundsMin);
    store(hi, mesh.boundsMax);

    Grid grid;
    grid.cellsPerTile = s.tileSize;
    // Height and radius round up and climb rounds down, so rounding never admits an agent where it
    // would not fit. With cells 0.25 high, a height of 1.8 gives 7.2, so 8, and a climb of 0.4
    // gives 1.6, so 1; with cells 0.3 wide, a radius of 0.5 gives 1.67, so 2.
    grid.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    grid.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    grid.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Erosion looks walkableRadius cells past the tile's edge; three more are added as margin. A
    // radius of 2 cells gives a border of 5.
    grid.border = grid.walkableRadius + 3;
    grid.tileWidth = static_cast<float>(grid.cellsPerTile) * s.cellSize;
    if (grid.walkableHeight < 3) {
        why = "agent height must be at least 3 cell heights";
        return NavBuildError::BadSettings;
    }
    // With a border of 5, a tile of 245 cells just passes (245 + 10 = 255) and one of 246 does
    // not.
    if (grid.cellsPerTile + 2 * grid.border > kMaxLayerSide) {
        why = Log::concat("a tile of ", grid.cellsPerTile, " cells plus its border is wider than ", kMaxLayerSide,
                          " cells");
        return NavBuildError::BadSettings;
    }
    // Kept as doubles and compared before the conversion to int below, which a huge span would
    // overflow.
    const double spanX = static_cast<double>(hi.x - lo.x) / grid.tileWidth;
    const double spanZ = static_cast<double>(hi.z - lo.z) / grid.tileWidth;
    constexpr double kMaxTilesPerSide = 1 << 14;
    if (spanX >= kMaxTilesPerSide || spanZ >= kMaxTilesPerSide) {
        why = Log::concat("the geometry spans ", hi.x - lo.x, " x ", hi.z - lo.z, " m, too many tiles of ",
                          grid.tileWidth, " m");
        return NavBuildError::TooLarge;
    }
    // Geometry without extent along an axis, such as a single upright wall, has a span of 0 and
    // still needs one tile.
    grid.tilesX = std::max(1, static_cast<int>(std::ceil(spanX)));
    grid.tilesZ = std::max(1, static_cast<int>(std::ceil(spanZ)));

    // Sort triangles into the tiles their footprint (with the border) touches.
    const std::vector<int>& indices = geometry.indices();
    const int triCount = static_cast<int>(geometry.triangleCount());
    const float reach = static_cast<float>(grid.border) * s.cellSize;
    // Finds the tiles that a span from a to b touches once widened by the border. With tiles of 12
    // m and a reach of 1.25 m, a span from 1 to 11 gives -0.25 and 12.25, so tiles -1 to 1,
    // clamped to 0 to 1: the triangle also goes to tile 1, whose border it enters.
    auto tileRange = [&](float a, float b, float origin, int tiles, int& first, int& last) {
        first = std::clamp(static_cast<int>(std::floor((a - reach - origin) / grid.tileWidth)), 0, tiles - 1);
        last = std::clamp(static_cast<int>(std::floor((b + reach - origin) / grid.tileWidth)), 0, tiles - 1);
    };
    const std::size_t tileTotal = static_cast<std::size_t>(grid.tilesX) * static_cast<std::size_t>(grid.tilesZ);
    // A counting sort: the first pass counts the triangles of each tile one slot ahead, the second
    // turns counts into starts and fills the buckets. Tile t then owns bucket[bucketStart[t]] up
    // to, but not including, bucket[bucketStart[t + 1]]. Counts of 2, 0 and 3 give starts 0, 2, 2,
    // 5.
    std::vector<int> bucketStart(tileTotal + 1, 0);
    std::vector<int> bucket;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<int> fill;
        if (pass == 1) {
            for (std::size_t t = 0; t < tileTotal; ++t) bucketStart[t + 1] += bucketStart[t];
            bucket.resize(static_cast<std::size_t>(bucketStart[tileTotal]));
            // The next free place in each tile's share. It is a copy because bucketStart must stay
            // intact for the loops further down.
            fill.assign(bucketStart.begin(), bucketStart.end() - 1);
        }
        // Both passes must find the same tiles for a triangle, or the second would write past the
        // room that the first counted.
        for (int t = 0; t < triCount; ++t) {
            const Vec3 a = vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(3 * t)])];
            const Vec3 b = vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(3 * t + 1)])];
            const Vec3 c = vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(3 * t + 2)])];
            int x0, x1, z0, z1;
            tileRange(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), lo.x, grid.tilesX, x0, x1);
            tileRange(std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z}), lo.z, grid.tilesZ, z0, z1);
            for (int z = z0; z <= z1; ++z) {
                for (int x = x0; x <= x1; ++x) {
                    const std::size_t tile = static_cast<std::size_t>(z) * static_cast<std::size_t>(grid.tilesX) +
                                             static_cast<std::size_t>(x);
                    // A triangle that touches several tiles is entered in each of them.
                    if (pass == 0) ++bucketStart[tile + 1];
                    else bucket[static_cast<std::size_t>(fill[tile]++)] = t;
                }
            }
        }
    }

    // Recast wants plain floats. The tiles all share this one array, and only the index lists are
    // made for each tile.
    std::vector<float> verts;
    verts.reserve(vertices.size() * 3);
    for (Vec3 v : vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    const int vertCount = static_cast<int>(vertices.size());

    NavBuildContext ctx(mesh.source);
    OwnedLayers built;
    std::vector<int> tileTris;
    std::vector<unsigned char> areas;
    CutCache::Key key = CutCache::keyOf(geometry, s);
    const std::shared_ptr<const CutCache::Cut> cached = CutCache::instance().find(key);
    if (cached) {
        for (const std::vector<unsigned char>& bytes : cached->layers) {
            // The tile cache will free this memory with Detour's allocator, so it gets its own
            // copy and the cached bytes stay untouched for the next load.
            LayerData copy{detourCopy(bytes), static_cast<int>(bytes.size())};
            if (!copy.data) {
                why = "out of memory for the tile layers";
                return NavBuildError::LibraryFailure;
            }
            built.layers.push_back(copy);
        }
    }
    // A cached cut skips this whole loop through the condition.
    for (int tz = 0; tz < grid.tilesZ && !cached; ++tz) {
        for (int tx = 0; tx < grid.tilesX; ++tx) {
            const std::size_t tile =
                static_cast<std::size_t>(tz) * static_cast<std::size_t>(grid.tilesX) + static_cast<std::size_t>(tx);
            const int begin = bucketStart[tile];
            const int end = bucketStart[tile + 1];
            // No triangle reaches this tile, so it gets no layers; the mesh loop below skips it by
            // the same test.
            if (begin == end) continue;
            tileTris.clear();
            for (int i = begin; i < end; ++i) {
                const int t = bucket[static_cast<std::size_t>(i)];
                for (int k = 0; k < 3; ++k) tileTris.push_back(indices[static_cast<std::size_t>(3 * t + k)]);
            }
            if (!buildTileLayers(ctx, mesh, grid, tx, tz, verts.data(), vertCount, tileTris.data(), end - begin, areas,
                                 mesh.compressor, built)) {
                why = Log::concat("Recast could not build tile (", tx, ", ", tz, ")");
                return NavBuildError::LibraryFailure;
            }
        }
    }
    if (built.layers.empty()) {
        why = "nothing in the geometry is walkable (no upward floor with room for an agent)";
        return NavBuildError::NothingWalkable;
    }
    std::shared_ptr<CutCache::Cut> cut;
    if (!cached) {
        cut = std::make_shared<CutCache::Cut>();
        // Copied now, because the originals pass to the tile cache further down.
        for (const LayerData& layer : built.layers) cut->layers.emplace_back(layer.data, layer.data + layer.size);
    }

    const int layerCount = static_cast<int>(built.layers.size());
    // The bits needed to number the layers, rounded up to a power of two: 5 layers give 8, bit
    // width 4, so 3 bits, leaving 19 for polygons. A single layer needs 0 bits.
    const int tileBits = std::bit_width(std::bit_ceil(static_cast<unsigned>(layerCount))) - 1;
    // 16384 layers need exactly 14 bits and pass; one more rounds up to 32768, needs 15 and is
    // refused.
    if (tileBits > kRefBits - kMinPolyBits) {
        why = Log::concat("the geometry makes ", layerCount,
                          " tile layers, more than Detour can address; use larger cells or tiles");
        return NavBuildError::TooLarge;
    }
    const int polyBits = kRefBits - tileBits;

    dtTileCacheParams cacheParams{};
    // Origin and tile width must agree with those given to the mesh below, or layers and mesh
    // tiles would not lie on the same grid.
    store(lo, cacheParams.orig);
    cacheParams.cs = s.cellSize;
    cacheParams.ch = s.cellHeight;
    cacheParams.width = grid.cellsPerTile;
    cacheParams.height = grid.cellsPerTile;
    // The agent's sizes are in metres here, unlike the cell counts that Recast was given.
    cacheParams.walkableHeight = s.agentHeight;
    cacheParams.walkableRadius = s.agentRadius;
    cacheParams.walkableClimb = s.agentMaxClimb;
    cacheParams.maxSimplificationError = s.maxSimplificationError;
    cacheParams.maxTiles = static_cast<int>(std::bit_ceil(static_cast<unsigned>(layerCount)));
    cacheParams.maxObstacles = s.maxObstacles;

    mesh.tileCache.reset(dtAllocTileCache());
    // The tile cache keeps these three pointers, so the allocator, compressor and mesh process
    // must stay in place for as long as it lives.
    if (!mesh.tileCache ||
        dtStatusFailed(mesh.tileCache->init(&cacheParams, &mesh.allocator, &mesh.compressor, &mesh.meshProcess))) {
        why = "Detour could not set up the tile cache";
        return NavBuildError::LibraryFailure;
    }

    dtNavMeshParams meshParams{};
    store(lo, meshParams.orig);
    meshParams.tileWidth = grid.tileWidth;
    meshParams.tileHeight = grid.tileWidth;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << polyBits;
    mesh.navMesh.reset(dtAllocNavMesh());
    if (!mesh.navMesh || dtStatusFailed(mesh.navMesh->init(&meshParams))) {
        why = "Detour could not set up the navigation mesh";
        return NavBuildError::LibraryFailure;
    }

    // From here the tile cache owns each layer's data.
    for (LayerData& layer : built.layers) {
        const dtStatus status = mesh.tileCache->addTile(layer.data, layer.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
        if (dtStatusFailed(status)) {
            why = "Detour refused a tile layer";
            return NavBuildError::LibraryFailure;
        }
        // Ownership has passed, so OwnedLayers must forget the pointer or the data would be freed
        // twice. A refused layer returns above with its pointer still set and is freed by
        // OwnedLayers.
        layer.data = nullptr;
    }
    if (cached) {
        for (const std::vector<unsigned char>& bytes : cached->tiles) {
            unsigned char* data = detourCopy(bytes);
            if (!data || dtStatusFailed(mesh.navMesh->addTile(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA,
                                                              0, nullptr))) {
                // A tile that was refused still belongs to us; if the copy itself failed, dtFree
                // does nothing with the null.
                dtFree(data);
                why = "Detour refused a navigation mesh tile";
                return NavBuildError::LibraryFailure;
            }
        }
    }
    for (int tz = 0; tz < grid.tilesZ && !cached; ++tz) {
        for (int tx = 0; tx < grid.tilesX; ++tx) {
            const std::size_t tile =
                static_cast<std::size_t>(tz) * static_cast<std::size_t>(grid.tilesX) + static_cast<std::size_t>(tx);
            if (bucketStart[tile] == bucketStart[tile + 1]) continue;
            // Builds a mesh tile from each layer at this grid place, so floors above one another
            // are done in one call.
            if (dtStatusFailed(mesh.tileCache->buildNavMeshTilesAt(tx, tz, mesh.navMesh.get()))) {
                why = Log::concat("Detour could not build tile (", tx, ", ", tz, ")");
                return NavBuildError::LibraryFailure;
            }
        }
    }
    if (cut) {
        // A fresh mesh hands out its tile slots in index order, so this is the order they were added.
        const dtNavMesh& fresh = *mesh.navMesh;
        // Slots without a header are empty. The bytes are copied before obstacles can carve holes,
        // so the next load starts from the uncut floor.
        for (int i = 0; i < fresh.getMaxTiles(); ++i)
            if (const dtMeshTile* tile = fresh.getTile(i); tile && tile->header)
                cut->tiles.emplace_back(tile->data, tile->data + tile->dataSize);
    }

    int polygons = 0;
    int tiles = 0;
    const dtNavMesh& builtMesh = *mesh.navMesh;
    for (int i = 0; i < builtMesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = builtMesh.getTile(i);
        if (tile == nullptr || tile->header == nullptr) continue;
        ++tiles;
        polygons += tile->header->polyCount;
    }
    // Layers alone do not prove a usable mesh: tiny patches of floor can vanish when they are
    // simplified into polygons.
    if (polygons == 0) {
        why = "nothing in the geometry is walkable (every floor is too small for an agent)";
        return NavBuildError::NothingWalkable;
    }
    mesh.tileCount = tiles;
    // Kept only once the cut has proved to have polygons, so a failed build is never served from
    // the cache. Both key and cut are moved from and must not be used after this.
    if (cut) CutCache::instance().keep(std::move(key), std::move(cut));

    mesh.query.reset(dtAllocNavMeshQuery());
    // The query is tied to this very mesh object, so it is made last, when the mesh is complete.
    if (!mesh.query || dtStatusFailed(mesh.query->init(mesh.navMesh.get(), kMaxQueryNodes))) {
        why = "Detour could not set up the path query";
        return NavBuildError::LibraryFailure;
    }
    // A polygon must carry kWalkFlag to be used by a query with this filter; no flag rules one
    // out.
    mesh.filter.setIncludeFlags(kWalkFlag);
    mesh.filter.setExcludeFlags(0);
    return NavBuildError::None;
}

}  // namespace cb::nav
