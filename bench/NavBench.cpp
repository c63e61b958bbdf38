// Navigation: our path query against Detour's bare calls on the same mesh, a crowd of agents
// walking a level-sized mesh, and the same crowd as NavMeshAgent components in a scene.

#include <benchmark/benchmark.h>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"

namespace {

using cb::Vec3;

// A 120 x 120 m yard: a grid of buildings with lanes between them, and three long walls with one
// gap each that make paths zig-zag. Each box goes to `add(center, size)`.
template <typename AddBox> void yardBoxes(AddBox add) {
    // The floor's top lies at y = 0, and the boxes 3 m high centred at 1.5 stand on it.
    add(Vec3{0, -0.5f, 0}, Vec3{120, 1, 120});
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            // Leaves out one building in each column, such as j = 0 for i = 0 and j = 5 for i = 1
            // (3 + 25 = 28), so 42 of the 49 squares are built on.
            if ((i * 3 + j * 5) % 7 == 0) continue;  // an open square here and there
            // Widths run from 5 to 8 m and depths from 4 to 7 m. With centres 15 m apart, the
            // lanes between buildings are at least 7 m wide, and their middle lines fall at -52.5,
            // -37.5 and so on, where trips and Destinations put their points.
            const float w = 5.0f + static_cast<float>((i * 7 + j * 3) % 4);
            const float d = 4.0f + static_cast<float>((i * 5 + j * 7) % 4);
            add(Vec3{-45.0f + 15.0f * i, 1.5f, -45.0f + 15.0f * j}, Vec3{w, 3, d});
        }
    }
    // This wall spans x from -60 to 40 on a floor that ends at 60. All three walls run through
    // rows of buildings, at z = -30, 0 and 30, so they leave the lanes between the rows clear.
    add(Vec3{-10, 1.5f, -30}, Vec3{100, 3, 1});  // gap at the east end
    add(Vec3{10, 1.5f, 0}, Vec3{100, 3, 1});     // gap at the west end
    add(Vec3{-10, 1.5f, 30}, Vec3{100, 3, 1});   // gap at the east end
}

std::unique_ptr<cb::NavMesh> buildLevel() {
    cb::NavGeometry geometry;
    yardBoxes([&](Vec3 center, Vec3 size) { geometry.addBox(center, size); });
    cb::NavMeshBuildResult built = cb::NavMesh::build(geometry, {}, "benchmark level");
    return std::move(built.mesh);
}

// Builds the mesh on the first call and keeps it for the rest of the process. The benchmarks call
// this ahead of their timed loops, so the build is not measured, and they share the one mesh and
// its query object.
cb::NavMesh& level() {
    static std::unique_ptr<cb::NavMesh> mesh = buildLevel();
    return *mesh;
}

// Lane crossings, paired across the yard.
struct Trip {
    Vec3 from;
    Vec3 to;
};

std::vector<Trip> trips() {
    std::vector<Trip> out;
    // Starts lie between -52.5 and -7.5 on both axes and ends between 7.5 and 52.5, so every trip
    // has to get past the middle wall at z = 0. For k = 5, a and b are both 1 and the trip goes
    // from (-37.5, -37.5) to (22.5, 7.5).
    for (int k = 0; k < 16; ++k) {
        const int a = k % 4;
        const int b = (k / 4) % 4;
        const Vec3 from{-52.5f + 15.0f * a, 0, -52.5f + 15.0f * b};
        const Vec3 to{52.5f - 15.0f * ((a + 1) % 4), 0, 52.5f - 15.0f * ((b + 2) % 4)};
        out.push_back({from, to});
    }
    return out;
}

// Detour's own calls, as a caller without our layer would make them.
struct BareDetour {
    // Borrowed from the mesh, as the filter is, so the mesh must outlive this object.
    dtNavMeshQuery* query;
    const dtQueryFilter* filter;
    float extents[3];
    std::array<dtPolyRef, 256> polys{};
    // Three floats for each of the 256 corners that findStraightPath may write. The fixed arrays
    // spare the bare side any allocation of its own.
    std::array<float, 256 * 3> corners{};
    std::array<unsigned char, 256> flags{};
    std::array<dtPolyRef, 256> cornerPolys{};

    // Takes the snap extents from the mesh's settings, so that points are searched for in the same
    // box as those settings give.
    explicit BareDetour(cb::NavMesh& mesh)
        : query(mesh.detourQuery()),
          filter(mesh.detourFilter()), extents{mesh.settings().snapExtents.x, mesh.settings().snapExtents.y,
                                               mesh.settings().snapExtents.z} {}

    // Snaps both ends to the mesh, finds the corridor of polygons between them and pulls it
    // straight into corners. Returns the number of corners, which is 0 when no corridor was found.
    int path(const Trip& trip) {
        const float from[3]{trip.from.x, trip.from.y, trip.from.z};
        const float to[3]{trip.to.x, trip.to.y, trip.to.z};
        dtPolyRef startRef = 0;
        dtPolyRef endRef = 0;
        float start[3];
        float end[3];
        query->findNearestPoly(from, extents, filter, &startRef, start);
        query->findNearestPoly(to, extents, filter, &endRef, end);
        int polyCount = 0;
        query->findPath(startRef, endRef, start, end, filter, polys.data(), &polyCount, static_cast<int>(polys.size()));
        // A corridor that ends on another polygon than the goal's is a partial one. The end point
        // is then moved onto the last polygon reached, because the straight path has to finish
        // inside the corridor.
        if (polyCount > 0 && polys[static_cast<std::size_t>(polyCount - 1)] != endRef)
            query->closestPointOnPoly(polys[static_cast<std::size_t>(polyCount - 1)], end, end, nullptr);
        int cornerCount = 0;
        query->findStraightPath(start, end, polys.data(), polyCount, corners.data(), flags.data(), cornerPolys.data(),
                                &cornerCount, static_cast<int>(flags.size()));
        return cornerCount;
    }
};

// Our query and the bare one timed in alternating batches, so that both see the same machine state.
double ratioToDetour(cb::NavMesh& mesh, const std::vector<Trip>& all) {
    using Clock = std::chrono::steady_clock;
    // Both sides work on the same mesh and the same trips in the same order. 200 queries over 16
    // trips give the first eight trips 13 turns in a batch and the others 12, alike for both.
    BareDetour bare(mesh);
    cb::NavPath path;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (int round = 0; round < 20; ++round) {
        auto t0 = Clock::now();
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(mesh.findPath(all[i % all.size()].from, all[i % all.size()].to, path));
        auto t1 = Clock::now();
        for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(bare.path(all[i % all.size()]));
        auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    // Above 1 means that our query takes longer than the bare calls; 1.2 is a fifth more time.
    return static_cast<double>(ours.count()) / static_cast<double>(theirs.count());
}

void navPath(benchmark::State& state) {
    cb::NavMesh& mesh = level();
    const std::vector<Trip> all = trips();
    cb::NavPath path;
    std::size_t i = 0;
    std::size_t corners = 0;
    // Read after the trips are built, so that their vector is not charged to the queries.
    const std::uint64_t before = cb::allocationCount();
    for (auto _ : state) {
        const Trip& trip = all[i++ % all.size()];
        benchmark::DoNotOptimize(mesh.findPath(trip.from, trip.to, path));
        corners += path.cornerCount();
    }
    // The mean number of corners per query. It can be held against the same counter of detourPath,
    // to see that both find paths of like shape.
    state.counters["corners"] =
        benchmark::Counter(static_cast<double>(corners) / static_cast<double>(state.iterations()));
    state.counters["allocs_per_query"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["polys"] = mesh.polygonCount();
    // Runs 4,000 more queries on each side, after the timed loop has ended, so they lengthen the
    // run but not the reported time.
    state.counters["vs_detour"] = ratioToDetour(mesh, all);
}
BENCHMARK(navPath)->Name("nav_path/level");

// The same trips in the same order as navPath, through the bare calls alone.
void detourPath(benchmark::State& state) {
    cb::NavMesh& mesh = level();
    const std::vector<Trip> all = trips();
    BareDetour bare(mesh);
    std::size_t i = 0;
    std::size_t corners = 0;
    for (auto _ : state) corners += static_cast<std::size_t>(bare.path(all[i++ % all.size()]));
    state.counters["corners"] =
        benchmark::Counter(static_cast<double>(corners) / static_cast<double>(state.iterations()));
}
BENCHMARK(detourPath)->Name("detour_path/level");

// Points on the lanes, far apart, handed out in a fixed order.
class Destinations {
public:
    Vec3 next() {
        // A linear congruential step; the unsigned arithmetic wraps at 32 bits by definition. The
        // indices come from bits 8 to 10 and 16 to 18, since the lowest bits of such a generator
        // repeat after few steps. The first call gives a = 4 and b = 1, the point (7.5, 0, -37.5).
        state_ = state_ * 1664525u + 1013904223u;
        const int a = static_cast<int>((state_ >> 8) % 8);
        const int b = static_cast<int>((state_ >> 16) % 8);
        return {-52.5f + 15.0f * a, 0, -52.5f + 15.0f * b};
    }

private:
    // A fixed seed: every new object hands out the same sequence, which navAgents relies on to
    // give its two crowds the same destinations.
    std::uint32_t state_ = 12345;
};

constexpr int kCrowd = 64;
constexpr float kFrame = 1.0f / 60.0f;

void crowdUpdate(benchmark::State& state) {
    cb::NavMesh& mesh = level();
    cb::NavCrowd crowd(&mesh);
    Destinations places;
    std::vector<cb::NavAgentId> agents;
    for (int i = 0; i < kCrowd; ++i) {
        cb::NavAgentParams params;
        params.stoppingDistance = 1.0f;
        // There are only 64 lane points, so two walkers can draw the same one. The offsets form a
        // 4 by 4 pattern 0.3 m apart that repeats every 16 walkers: i = 6 is moved by 0.6 in x and
        // 0.3 in z.
        agents.push_back(
            crowd.createAgent("walker", places.next() + Vec3{0.3f * (i % 4), 0, 0.3f * (i / 4 % 4)}, params));
        crowd.setDestination(agents.back(), places.next());
    }
    // One simulated second, so that the walkers are under way before the timing starts.
    for (int f = 0; f < 60; ++f) crowd.update(kFrame);

    const std::uint64_t before = cb::allocationCount();
    for (auto _ : state) {
        crowd.update(kFrame);
        // Sends arrived walkers on at once, so that the crowd keeps walking however many
        // iterations run. The check is part of the measured time.
        for (cb::NavAgentId agent : agents)
            if (crowd.hasArrived(agent)) crowd.setDestination(agent, places.next());
    }
    int walking = 0;
    // Counts the walkers faster than 0.5 m/s after the last frame; a low number would mean that
    // the timing is of a crowd standing still.
    for (cb::NavAgentId agent : agents) walking += crowd.velocity(agent).length() > 0.5f ? 1 : 0;
    state.counters["walking"] = walking;
    state.counters["allocs_per_frame"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["per_agent"] =
        benchmark::Counter(kCrowd, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(crowdUpdate)->Name("crowd_update/64")->Unit(benchmark::kMicrosecond);

// The same crowd on Detour's crowd alone: no stopping distance, no synchronous planning.
void detourCrowdUpdate(benchmark::State& state) {
    cb::NavMesh& mesh = level();
    // The crowd comes from Detour's own allocator, so it has to go back through dtFreeCrowd and
    // not through delete.
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(kCrowd, 1.0f, mesh.detourNavMesh());
    // Agents may cross only polygons that carry flag bit 1. Filter 0 is the one they use, because
    // their parameters are zeroed below.
    crowd->getEditableFilter(0)->setIncludeFlags(1);
    // The getter gives read access only, so the set is copied, changed and stored back under index
    // 0, the set that zeroed agent parameters select.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(0, &avoidance);

    const float* extents = crowd->getQueryHalfExtents();
    const dtQueryFilter* filter = crowd->getFilter(0);
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    Destinations places;
    // requestMoveTarget needs a polygon as well as a point, so the destination is snapped to the
    // mesh first.
    auto request = [&](int index) {
        const Vec3 p = places.next();
        const float at[3]{p.x, p.y, p.z};
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(at, extents, filter, &ref, nearest);
        crowd->requestMoveTarget(index, ref, nearest);
    };
    for (int i = 0; i < kCrowd; ++i) {
        // The start is drawn before request draws the target, the same order as in crowdUpdate, so
        // walker i begins with the same two points in both benchmarks.
        const Vec3 p = places.next() + Vec3{0.3f * (i % 4), 0, 0.3f * (i / 4 % 4)};
        const float at[3]{p.x, p.y, p.z};
        // Zeroing matters: the fields not set below, among them the filter and avoidance indices,
        // must be 0 to match the setup above.
        dtCrowdAgentParams params{};
        params.radius = 0.5f;
        params.height = 2.0f;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = 3.5f;
        params.collisionQueryRange = 6.0f;
        params.pathOptimizationRange = 15.0f;
        params.separationWeight = 2.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        const int index = crowd->addAgent(at, &params);
        request(index);
    }
    for (int f = 0; f < 60; ++f) crowd->update(kFrame, nullptr);

    for (auto _ : state) {
        crowd->update(kFrame, nullptr);
        for (int i = 0; i < kCrowd; ++i) {
            const dtCrowdAgent* agent = crowd->getAgent(i);
            // The last corner is the goal only when it carries the END flag; otherwise it is just
            // the furthest turn known so far. Corners are packed three floats each, so with
            // ncorners = 3 the last one starts at index 6. The 1 m limit equals the stopping
            // distance in crowdUpdate.
            if (agent->ncorners > 0 && (agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END) &&
                dtVdist2D(agent->npos, &agent->cornerVerts[3 * (agent->ncorners - 1)]) < 1.0f)
                request(i);
        }
    }
    state.counters["per_agent"] =
        benchmark::Counter(kCrowd, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(detourCrowdUpdate)->Name("detour_crowd_update/64")->Unit(benchmark::kMicrosecond);

// The same 64 walkers as NavMeshAgent components of a scene built from box colliders: whole
// engine frames (the navigation system's frame tick, the objects following their agents, the
// scripts' destination calls), against a bare NavCrowd update of as many agents on the same mesh
// in the same run.
void navAgents(benchmark::State& state) {
    cb::Engine engine;
    yardBoxes([&](Vec3 center, Vec3 size) {
        cb::SceneObject& box = engine.createObject("Box");
        box.transform().setPosition(center);
        box.addComponent<cb::BoxCollider>().setSize(size);
    });
    Destinations places;
    // The engine owns the agents. The pointers hold because no walker is destroyed here and the
    // engine, declared first, goes last.
    std::vector<cb::NavMeshAgent*> agents;
    for (int i = 0; i < kCrowd; ++i) {
        cb::SceneObject& walker = engine.createObject("Walker");
        walker.transform().setPosition(places.next() + Vec3{0.3f * (i % 4), 0, 0.3f * (i / 4 % 4)});
        cb::NavMeshAgent& agent = walker.addComponent<cb::NavMeshAgent>();
        agent.setStoppingDistance(1.0f);
        agents.push_back(&agent);
    }
    cb::NavigationSystem& navigation = cb::NavigationSystem::of(engine);
    // The boxes must be in place before the mesh is built from them, and the mesh must exist
    // before destinations are set or the bare crowd is made on it.
    navigation.rebuild();
    for (cb::NavMeshAgent* agent : agents) agent->setDestination(places.next());
    auto frame = [&] {
        engine.runFrame(kFrame);
        for (cb::NavMeshAgent* agent : agents)
            if (agent->hasArrived()) agent->setDestination(places.next());
    };

    // The baseline: a bare crowd with the system's settings on the scene's own mesh, given the
    // same walkers and destinations, so that both walk the same way frame by frame.
    cb::NavCrowd bare(navigation.mesh(), cb::NavigationSystem::crowdSettings());
    // Starts from the same seed as places and is drawn from in the same order: all the starts
    // first, then all the destinations. One arrival on a different frame would shift every later
    // draw and send the twins apart.
    Destinations barePlaces;
    std::vector<cb::NavAgentId> bareAgents;
    for (int i = 0; i < kCrowd; ++i) {
        cb::NavAgentParams params;
        params.stoppingDistance = 1.0f;
        bareAgents.push_back(
            bare.createAgent("walker", barePlaces.next() + Vec3{0.3f * (i % 4), 0, 0.3f * (i / 4 % 4)}, params));
    }
    for (cb::NavAgentId agent : bareAgents) bare.setDestination(agent, barePlaces.next());
    auto bareFrame = [&] {
        bare.update(kFrame);
        for (cb::NavAgentId agent : bareAgents)
            if (bare.hasArrived(agent)) bare.setDestination(agent, barePlaces.next());
    };
    // Each side gets the same 60 frames, so the timed batches begin with both crowds at the same
    // point of their walks.
    for (int f = 0; f < 60; ++f) {
        frame();
        bareFrame();
    }

    // Timed in alternating batches from the same state, so that both see the same machine.
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration theirs{};
    // 20 rounds of 30 frames are 600 frames, or ten simulated seconds, for each side.
    for (int round = 0; round < 20; ++round) {
        auto t0 = Clock::now();
        for (int f = 0; f < 30; ++f) frame();
        auto t1 = Clock::now();
        for (int f = 0; f < 30; ++f) bareFrame();
        auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    int apart = 0;  // walkers whose twins went another way (the baseline is fair while this is 0)
    // Compared here because both sides have run exactly 660 frames; the timed loop below moves
    // only the engine's walkers. The limit of 1 cm leaves room for rounding.
    for (int i = 0; i < kCrowd; ++i)
        apart += cb::distance(agents[static_cast<std::size_t>(i)]->transform().position(),
                              bare.position(bareAgents[static_cast<std::size_t>(i)])) > 0.01f
                     ? 1
                     : 0;

    const std::uint64_t before = cb::allocationCount();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
    // The time of whole engine frames over that of the bare crowd's updates: 1.5 would mean that
    // the components and the engine add half as much again.
    state.counters["vs_crowd"] = static_cast<double>(ours.count()) / static_cast<double>(theirs.count());
    state.counters["twins_apart"] = apart;
    // Time per iteration divided by the 64 walkers, from the timed loop alone and not from the
    // batches above.
    state.counters["per_agent"] =
        benchmark::Counter(kCrowd, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(navAgents)->Name("nav_agents/64")->Unit(benchmark::kMicrosecond);

}  // namespace
