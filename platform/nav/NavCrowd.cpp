/*
 * Moves agents over a navigation mesh with a Detour crowd, adding its own agent ids, path
 * planning, braking and arrival test. An agent lives in a slot that holds its settings and
 * destination; while it is enabled and on the mesh it also has an agent in the crowd, which the
 * slot's values are copied to. A destination is snapped to the mesh, planned into a corridor at
 * once and followed by update(), which limits speeds before the crowd's step and tests for arrival
 * after it. The corner and polygon buffers are shared by all agents, so their contents hold only
 * until the next use.
 */
#include "platform/nav/NavCrowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/nav/NavDetour.h"
#include "platform/nav/NavMesh.h"

namespace cb {
namespace {

// A destination this close to the current one is the same destination.
constexpr float kSameDestination = 1e-3f;
// A destination moved less than this (a chased target) moves the end of the path instead of
// searching again.
constexpr float kRetargetReach = 1.0f;
// Braking aims this much inside the stopping distance, so that the agent comes to rest within
// it and not a float's width outside: what stands at the stopping distance is in reach (a
// fighter strikes from there, measuring centre to centre, a little more than along the floor
// where the two stand at different heights).
constexpr float kRestInside = 0.05f;
// How far short of its resting place braking may leave an agent and still count as arrived.
constexpr float kArriveSlack = 0.02f;

// Where braking brings the agent to rest, and how near counts as arrived: the path length left.
float restingAt(float stoppingDistance) { return std::max(stoppingDistance - kRestInside, 0.0f); }
float arrivedWithin(float stoppingDistance) { return restingAt(stoppingDistance) + kArriveSlack; }

const float kZero[3]{0.0f, 0.0f, 0.0f};

// Sums the straight pieces from `from` through the corners, which are packed as x, y, z triples;
// without corners the length is 0.
float alongCorners(const float* from, const float* verts, int count) {
    float total = 0.0f;
    const float* previous = from;
    for (int i = 0; i < count; ++i) {
        total += dtVdist(previous, &verts[3 * i]);
        previous = &verts[3 * i];
    }
    return total;
}

// The crowd lists just the next few corners, so the last one is the end of the path only when it
// carries the end flag. On a partial path that end is the nearest point reached, not the wanted
// target.
bool endsAtGoal(const dtCrowdAgent& ag) {
    return ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
}

}  // namespace

struct NavCrowd::Impl {
    // What is known of an agent whether or not the crowd holds it, so that it can be disabled,
    // stored at a position and placed again later.
    struct Slot {
        // Starts at 1 so that a default id, whose generation is 0, matches no slot.
        std::uint32_t generation = 1;
        bool alive = false;
        bool enabled = false;
        // -1 while the crowd does not hold the agent: it is disabled, or enabled but could not be
        // placed. An enabled slot therefore still needs its agent() tested for null.
        int crowdIndex = -1;
        std::string name;
        NavAgentParams params;
        Vec3 position{};  // where it stands while it is out of the crowd
        bool hasDestination = false;
        Vec3 destination{};
        float target[3]{};  // the destination snapped onto the mesh
        dtPolyRef targetRef = 0;
        // Independent of the destination, which is kept while stopped so that resume() can plan
        // towards it again.
        bool stopped = false;
        bool arrived = false;
        bool warned = false;  // a refusal was logged since the last accepted destination
    };

    NavMesh* mesh = nullptr;
    NavCrowdSettings settings;
    nav::CrowdPtr crowd;
    // Borrowed from the mesh, like the filter, and null as long as there is no crowd. Code may use
    // them only after testing `crowd` or after getting a non-null agent().
    dtNavMeshQuery* query = nullptr;
    const dtQueryFilter* filter = nullptr;
    float extents[3]{};

    // Slots are reused but never erased, so an index stays good. A pointer or reference to a slot
    // does not: adding one may move the vector's storage.
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t alive = 0;

    std::array<float, NavPath::kMaxCorners * 3> cornerVerts{};
    std::array<unsigned char, NavPath::kMaxCorners> cornerFlags{};
    std::array<dtPolyRef, NavPath::kMaxCorners> cornerPolys{};
    std::array<dtPolyRef, nav::kMaxPathPolys> pathPolys{};
    NavPath scratchPath;

    // params() returns a reference, so it needs an object that outlives the call to answer a stale
    // id with.
    static inline const NavAgentParams kNoParams{};

    // Resolves an id for the public methods; `what` names the caller in the warning. A destroyed
    // agent's id fails on `alive`, or on the generation once the slot has a new owner.
    Slot* find(NavAgentId id, const char* what) {
        if (id.index < slots.size()) {
            Slot& slot = slots[id.index];
            if (slot.alive && slot.generation == id.generation) return &slot;
        }
        Log::warning("navigation crowd: ", what, " with a stale agent id (", id.index, ", ", id.generation, ")");
        return nullptr;
    }

    // Returns false in all cases, so a caller can log and fail in one statement. Asking again each
    // frame for a point off the mesh logs one line, until a destination is accepted or the agent
    // is placed.
    template <typename... Args> bool refuse(Slot& slot, const Args&... why) {
        if (!slot.warned) {
            slot.warned = true;
            Log::warning("navigation agent '", slot.name, "': ", why...);
        }
        return false;
    }

    dtCrowdAgent* agent(const Slot& slot) const {
        return slot.crowdIndex >= 0 ? crowd->getEditableAgent(slot.crowdIndex) : nullptr;
    }

    // Also the way back to the full set after brake() has taken flags out for the end of a path.
    static unsigned char flags(const NavAgentParams& p) {
        unsigned flags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (p.avoidOthers) flags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        return static_cast<unsigned char>(flags);
    }

    // Turns our settings into Detour's, holding negative values at zero and the radius within what
    // the crowd was set up for.
    dtCrowdAgentParams detourParams(const NavAgentParams& p) const {
        dtCrowdAgentParams d{};
        d.radius = std::clamp(p.radius, 0.0f, settings.maxAgentRadius);
        d.height = std::max(p.height, 0.01f);
        d.maxAcceleration = std::max(p.acceleration, 0.0f);
        d.maxSpeed = std::max(p.speed, 0.0f);
        // The ranges grow with the body: radius 0.5 looks 6 m around for neighbours and walls and
        // 15 m ahead to shorten the path. Radii under 0.1 count as 0.1, which keeps the ranges at
        // 1.2 m and 3 m.
        const float reach = std::max(d.radius, 0.1f);
        d.collisionQueryRange = reach * 12.0f;
        d.pathOptimizationRange = reach * 30.0f;
        d.separationWeight = p.avoidOthers ? 2.0f : 0.0f;
        d.updateFlags = flags(p);
        d.obstacleAvoidanceType = 0;
        d.queryFilterType = 0;
        d.userData = nullptr;
        return d;
    }

    // Detour reports success even when no polygon lies within the search extents, leaving the
    // reference at 0. Both cases come back as 0 here, and `nearest` may be read only when the
    // result is not 0.
    dtPolyRef snap(const float* position, float* nearest) const {
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(position, extents, filter, &ref, nearest))) return 0;
        return ref;
    }

    // Puts an enabled agent into the crowd at the mesh point nearest its position.
    bool place(Slot& slot) {
        // A refusal leaves the slot enabled with no crowd index; warp() tries to place it again.
        if (!crowd) return refuse(slot, "there is no navigation mesh to stand on");
        float nearest[3];
        if (snap(nav::Float3(slot.position), nearest) == 0)
            return refuse(slot, "is not on the navigation mesh at ", slot.position);
        const dtCrowdAgentParams params = detourParams(slot.params);
        const int index = crowd->addAgent(nearest, &params);
        if (index < 0) return refuse(slot, "the crowd is full (", settings.maxAgents, " agents)");
        slot.crowdIndex = index;
        slot.position = nav::toVec3(nearest);
        slot.warned = false;
        holdStill(slot);
        return true;
    }

    // The position has to be read before the agent is removed, since the slot's copy is not kept
    // up while the crowd moves it. Does no harm to an agent the crowd does not hold.
    void unplace(Slot& slot) {
        if (dtCrowdAgent* ag = agent(slot)) {
            slot.position = nav::toVec3(ag->npos);
            crowd->removeAgent(slot.crowdIndex);
        }
        slot.crowdIndex = -1;
    }

    // A zero-velocity request: the crowd keeps the agent still but still lets it be pushed aside.
    // (Without any request the crowd would keep steering it by its last desired velocity.)
    void holdStill(Slot& slot) {
        if (slot.crowdIndex >= 0) crowd->requestMoveVelocity(slot.crowdIndex, kZero);
    }

    // Ends the walk but keeps the destination, so hasArrived() can answer. Velocities are cleared
    // so that the agent does not slide on, and the speed and flags that brake() changed are
    // restored.
    void arrive(Slot& slot, dtCrowdAgent& ag) {
        holdStill(slot);
        dtVset(ag.vel, 0, 0, 0);
        dtVset(ag.dvel, 0, 0, 0);
        dtVset(ag.nvel, 0, 0, 0);
        ag.params.maxSpeed = std::max(slot.params.speed, 0.0f);
        ag.params.updateFlags = flags(slot.params);
        slot.arrived = true;
    }

    // Path length left, exact when it is below `enough`; otherwise any value of at least `enough`.
    float remaining(dtCrowdAgent& ag, float enough) {
        // The crowd's short corner list answers most calls cheaply. If it adds up to 5 m without
        // reaching the goal, that settles a question about 3 m, but for 9 m the longer list has to
        // be laid out. No corners count as nothing left.
        const float near = alongCorners(ag.npos, ag.cornerVerts, ag.ncorners);
        if (ag.ncorners == 0 || endsAtGoal(ag) || near >= enough) return near;
        const int count = ag.corridor.findCorners(cornerVerts.data(), cornerFlags.data(), cornerPolys.data(),
                                                  static_cast<int>(NavPath::kMaxCorners), query, filter);
        return alongCorners(ag.npos, cornerVerts.data(), count);
    }

    // Lays a fresh corridor to the slot's target and hands it to the crowd as a finished request.
    bool plan(Slot& slot, dtCrowdAgent& ag) {
        dtPolyRef start = ag.corridor.getFirstPoly();
        // The polygon under the agent may be gone after a re-cut. The corridor and the position
        // must then move together to the nearest floor, because the search starts from that
        // polygon and that point.
        if (!query->isValidPolyRef(start, filter)) {
            float nearest[3];
            start = snap(ag.npos, nearest);
            if (start == 0) return refuse(slot, "has left the navigation mesh at ", nav::toVec3(ag.npos));
            ag.corridor.reset(start, nearest);
            dtVcopy(ag.npos, nearest);
        }
        int count = 0;
        // Searched right here instead of through the crowd's request queue, so that the caller
        // learns at once whether there is a path.
        const dtStatus status = query->findPath(start, slot.targetRef, ag.npos, slot.target, filter, pathPolys.data(),
                                                &count, nav::kMaxPathPolys);
        if (dtStatusFailed(status) || count == 0) return refuse(slot, "finds no path to ", slot.destination);

        float end[3];
        dtVcopy(end, slot.target);
        const dtPolyRef last = pathPolys[static_cast<std::size_t>(count - 1)];
        // When the target cannot be reached the search returns a path to the closest polygon it
        // found. The corridor must end on its own last polygon, so the end becomes the point there
        // nearest the target.
        if (last != slot.targetRef) query->closestPointOnPoly(last, slot.target, end, nullptr);

        ag.corridor.setCorridor(end, pathPolys.data(), count);
        // The walls remembered for avoidance belong to the former corridor and are gathered anew.
        ag.boundary.reset();
        ag.targetRef = slot.targetRef;
        dtVcopy(ag.targetPos, slot.target);
        // From here on the agent's fields are set as a completed request would leave them: nothing
        // queued, no re-plan due, target valid.
        ag.targetPathqRef = DT_PATHQ_INVALID;
        ag.targetReplan = false;
        ag.targetReplanTime = 0.0f;
        ag.targetState = DT_CROWDAGENT_TARGET_VALID;
        // Filled now and not left to the crowd's next step, because remaining() below and brake()
        // read these corners first.
        ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                              query, filter);
        ag.params.maxSpeed = std::max(slot.params.speed, 0.0f);
        slot.arrived = false;

        // A stopped agent is planned for too, so a missing path is still reported, but it is held
        // in place; resume() plans again. An agent already within its stopping distance arrives
        // without taking a step. Asking for a metre more than `within` keeps an inexact length
        // from passing for an arrival.
        if (slot.stopped) {
            holdStill(slot);
        } else if (const float within = arrivedWithin(slot.params.stoppingDistance);
                   remaining(ag, within + 1.0f) <= within) {
            arrive(slot, ag);
        }
        return true;
    }

    // On its way to a destination. While the crowd re-plans (after the mesh was re-cut) the
    // corners it steered by last stay good enough to brake and stop by.
    bool walking(const Slot& slot, const dtCrowdAgent& ag) const {
        // holdStill() leaves the velocity state behind, so an agent held still is neither braked
        // nor tested for arrival.
        return slot.hasDestination && !slot.stopped && !slot.arrived && ag.state == DT_CROWDAGENT_STATE_WALKING &&
               ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
               ag.targetState != DT_CROWDAGENT_TARGET_FAILED;
    }

    // Brakes so that the agent comes to rest at its stopping distance.
    void brake(Slot& slot, dtCrowdAgent& ag, float dt) {
        const float speed = std::max(slot.params.speed, 0.0f);
        const float acceleration = std::max(slot.params.acceleration, 0.0f);
        const float stop = restingAt(slot.params.stoppingDistance);
        // At 3.5 m/s with 8 m/s² this is 12.25 / 16, about 0.77 m. Zero acceleration would divide
        // by zero, so it gives no braking distance.
        const float brakingDistance = acceleration > 0.0f ? speed * speed / (2.0f * acceleration) : 0.0f;
        // Exact length matters just for the braking stretch plus one frame's travel; further out
        // any large answer gives full speed.
        const float gap = std::max(remaining(ag, stop + brakingDistance + speed * dt + 0.1f) - stop, 0.0f);

        // gap / dt keeps one frame from passing the resting place, so dt must be above zero, which
        // update() sees to. The root is the speed that can still be shed over the gap: at 8 m/s²
        // and 0.25 m left, 2 m/s.
        float limit = std::min(speed, gap / dt);
        if (acceleration > 0.0f) limit = std::min(limit, std::sqrt(2.0f * acceleration * gap));
        // Starts from the full set each frame, so flags dropped for an earlier path's end come
        // back once they no longer apply.
        ag.params.updateFlags = flags(slot.params);

        // Over the last two radii of a path the crowd scales the agent's speed down by the distance
        // left, which would leave it creeping towards a goal it should brake to. We undo that scale,
        // and drop velocity sampling there: sampled at such low speeds it would halve them again.
        // Separation goes for the whole of the braking stretch (the stopping distance and those two
        // radii): its push away from what stands at the goal (a chased player's obstacle, a fighter
        // beside it) does not shrink with the speed, so it would hold the agent outside its
        // stopping distance for good, creeping and never arriving.
        if (endsAtGoal(ag)) {
            const float slowRadius = 2.0f * ag.params.radius;
            const float toEnd = dtVdist2D(ag.npos, &ag.cornerVerts[3 * (ag.ncorners - 1)]);
            // With radius 0.5 the crowd slows over the last 1 m; at 0.25 m it would scale by a
            // quarter, so the limit is multiplied by 4. The distance is held to 1 mm or more to
            // keep the factor finite.
            if (slowRadius > 0.0f && toEnd < slowRadius) limit *= slowRadius / std::max(toEnd, 1e-3f);
            if (toEnd < slowRadius) ag.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
            // With a stopping distance of 1.5 m and radius 0.5, separation ends 2.5 m before the
            // goal.
            if (toEnd < slowRadius + slot.params.stoppingDistance)
                ag.params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_SEPARATION);
        }
        ag.params.maxSpeed = limit;
    }

    // After obstacles re-cut the mesh, agents standing still may be on polygons that are gone.
    void resnapIdle() {
        for (Slot& slot : slots) {
            dtCrowdAgent* ag = slot.alive ? agent(slot) : nullptr;
            // Agents with a valid target are left to the crowd, which checks their corridors and
            // re-plans them itself.
            if (ag == nullptr || ag->targetState == DT_CROWDAGENT_TARGET_VALID) continue;
            if (query->isValidPolyRef(ag->corridor.getFirstPoly(), filter)) continue;
            float nearest[3];
            const dtPolyRef ref = snap(ag->npos, nearest);
            if (ref == 0) continue;
            ag->corridor.reset(ref, nearest);
            dtVcopy(ag->npos, nearest);
            ag->boundary.reset();
        }
    }
};

// Without a mesh, or if Detour cannot set up its crowd, `crowd` stays null. Agents can then still
// be created, named and given settings, but placing them or sending them anywhere is refused.
NavCrowd::NavCrowd(NavMesh* mesh, const NavCrowdSettings& settings) : impl_(std::make_unique<Impl>()) {
    Impl& c = *impl_;
    c.mesh = mesh;
    c.settings = settings;
    c.settings.maxAgents = std::max(settings.maxAgents, 1);
    c.settings.maxAgentRadius = std::max(settings.maxAgentRadius, 0.01f);
    c.slots.reserve(static_cast<std::size_t>(c.settings.maxAgents));
    if (mesh == nullptr) return;

    c.crowd.reset(dtAllocCrowd());
    if (!c.crowd || !c.crowd->init(c.settings.maxAgents, c.settings.maxAgentRadius, mesh->detourNavMesh())) {
        Log::warning("navigation crowd on '", mesh->source(), "' could not be set up; its agents will not move");
        c.crowd.reset();
        return;
    }
    c.query = mesh->detourQuery();
    c.filter = mesh->detourFilter();
    nav::store(mesh->settings().snapExtents, c.extents);
    // The crowd steers by its own filter, number 0, which detourParams() selects; it is separate
    // from the mesh's filter used for our searches.
    c.crowd->getEditableFilter(0)->setIncludeFlags(nav::kWalkFlag);

    // Medium-quality velocity sampling: enough for a few fighters around the player.
    dtObstacleAvoidanceParams avoidance = *c.crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    // Stored back under index 0, the type detourParams() gives to each agent.
    c.crowd->setObstacleAvoidanceParams(0, &avoidance);
}

// Impl is complete only in this file, and destroying it needs the complete type.
NavCrowd::~NavCrowd() = default;

NavMesh* NavCrowd::mesh() const { return impl_->mesh; }

// --- Agents ---

NavAgentId NavCrowd::createAgent(std::string_view name, Vec3 position, const NavAgentParams& params, bool enabled) {
    Impl& c = *impl_;
    std::uint32_t index;
    // The slot freed last is taken first. An id is returned even if the agent could not be placed;
    // isOnMesh() tells the difference.
    if (!c.freeSlots.empty()) {
        index = c.freeSlots.back();
        c.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(c.slots.size());
        c.slots.emplace_back();
    }
    Impl::Slot& slot = c.slots[index];
    // The slot is wiped except for its generation. Starting that at 1 again would make ids of the
    // slot's earlier agents valid for the new one.
    const std::uint32_t generation = slot.generation;
    slot = Impl::Slot{};
    slot.generation = generation;
    slot.alive = true;
    slot.name = std::string(name);
    slot.params = params;
    if (params.radius > c.settings.maxAgentRadius)
        Log::warning("navigation agent '", slot.name, "': radius ", params.radius, " is cut to the crowd's largest, ",
                     c.settings.maxAgentRadius);
    slot.position = position;
    ++c.alive;
    if (enabled) {
        slot.enabled = true;
        c.place(slot);
    }
    return {index, generation};
}

void NavCrowd::destroyAgent(NavAgentId id) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "destroyAgent");
    if (slot == nullptr) return;
    c.unplace(*slot);
    slot->alive = false;
    // Moving on makes old ids stale. On wrapping round, 0 is skipped because it marks the null id.
    if (++slot->generation == 0) slot->generation = 1;
    c.freeSlots.push_back(id.index);
    --c.alive;
}

// The same test as find() without the warning, for callers that expect an id may be stale.
bool NavCrowd::isValid(NavAgentId id) const {
    return id.index < impl_->slots.size() && impl_->slots[id.index].alive &&
           impl_->slots[id.index].generation == id.generation;
}

std::size_t NavCrowd::agentCount() const { return impl_->alive; }

// Disabling takes the agent out of the crowd where it stands and forgets its destination, but not
// that it was stopped. Enabling puts it back at the mesh point nearest that place, without a
// destination.
void NavCrowd::setEnabled(NavAgentId id, bool enabled) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "setEnabled");
    if (slot == nullptr || slot->enabled == enabled) return;
    slot->enabled = enabled;
    if (enabled) {
        c.place(*slot);
    } else {
        c.unplace(*slot);
        slot->hasDestination = false;
        slot->arrived = false;
    }
}

bool NavCrowd::isEnabled(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "isEnabled");
    return slot != nullptr && slot->enabled;
}

// False for an agent that was never placed, and for one the crowd no longer has in its walking
// state.
bool NavCrowd::isOnMesh(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "isOnMesh");
    if (slot == nullptr) return false;
    const dtCrowdAgent* ag = impl_->agent(*slot);
    return ag != nullptr && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

// The reference points into the slot, so copy it before creating agents or changing settings.
const NavAgentParams& NavCrowd::params(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "params");
    return slot != nullptr ? slot->params : Impl::kNoParams;
}

void NavCrowd::setParams(NavAgentId id, const NavAgentParams& params) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "setParams");
    if (slot == nullptr) return;
    // Compared before the slot is overwritten, or the change could not be seen.
    const bool stopChanged = params.stoppingDistance != slot->params.stoppingDistance;
    slot->params = params;
    dtCrowdAgent* ag = c.agent(*slot);
    if (ag == nullptr) return;
    const dtCrowdAgentParams detour = c.detourParams(params);
    // Replaces all of the crowd's settings for the agent, a braking limit included; the next
    // update() sets that limit again if the agent is walking.
    c.crowd->updateAgentParameters(slot->crowdIndex, &detour);
    // A shorter stopping distance sends an agent that had arrived on its way again.
    if (stopChanged && slot->arrived && slot->hasDestination && !slot->stopped) c.plan(*slot, *ag);
}

float NavCrowd::speed(NavAgentId id) const { return params(id).speed; }

void NavCrowd::setSpeed(NavAgentId id, float metresPerSecond) {
    Impl::Slot* slot = impl_->find(id, "setSpeed");
    if (slot == nullptr || slot->params.speed == metresPerSecond) return;
    // Edited as a copy, because setParams() compares the new values with those still in the slot.
    NavAgentParams p = slot->params;
    p.speed = metresPerSecond;
    setParams(id, p);
}

float NavCrowd::stoppingDistance(NavAgentId id) const { return params(id).stoppingDistance; }

void NavCrowd::setStoppingDistance(NavAgentId id, float metres) {
    Impl::Slot* slot = impl_->find(id, "setStoppingDistance");
    if (slot == nullptr || slot->params.stoppingDistance == metres) return;
    NavAgentParams p = slot->params;
    p.stoppingDistance = metres;
    setParams(id, p);
}

// --- Movement ---

bool NavCrowd::setDestination(NavAgentId id, Vec3 destination) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "setDestination");
    if (slot == nullptr) return false;
    if (!slot->enabled) return c.refuse(*slot, "cannot take a destination while disabled");
    dtCrowdAgent* ag = c.agent(*slot);
    if (ag == nullptr) {
        return c.crowd ? c.refuse(*slot, "is not on the navigation mesh; destination ", destination, " ignored")
                       : c.refuse(*slot, "there is no navigation mesh; destination ", destination, " ignored");
    }
    float snapped[3];
    const dtPolyRef ref = c.snap(nav::Float3(destination), snapped);
    if (ref == 0) return c.refuse(*slot, "destination ", destination, " is off the navigation mesh");

    // A repeated request costs no search. The stored target is not moved in this case, so tiny
    // steps add up against it until they count as a change.
    const bool same =
        slot->hasDestination && ref == slot->targetRef && dtVdist(snapped, slot->target) < kSameDestination;
    // Only a corridor that really reaches its goal polygon can have its end moved; a partial one
    // needs a new search. A target chased at 3 m/s moves 0.05 m in a sixtieth of a second, well
    // within reach.
    const bool nudge = slot->hasDestination && c.walking(*slot, *ag) && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                       ag->corridor.getLastPoly() == ag->targetRef && dtVdist(snapped, slot->target) < kRetargetReach;
    slot->destination = destination;
    slot->hasDestination = true;
    slot->warned = false;
    if (same) return true;

    // The corridor's end slides along the surface and may be held back by a wall. It counts only
    // if it landed on the wanted polygon and point; otherwise plan() below lays a new corridor
    // over the attempt.
    if (nudge && ag->corridor.moveTargetPosition(snapped, c.query, c.filter) && ag->corridor.getLastPoly() == ref &&
        dtVdist(ag->corridor.getTarget(), snapped) < kSameDestination) {
        slot->targetRef = ref;
        dtVcopy(slot->target, snapped);
        // The crowd's copy must follow the slot's, since that is the target it re-plans to.
        ag->targetRef = ref;
        dtVcopy(ag->targetPos, snapped);
        return true;
    }
    slot->targetRef = ref;
    dtVcopy(slot->target, snapped);
    return c.plan(*slot, *ag);
}

bool NavCrowd::hasDestination(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "hasDestination");
    return slot != nullptr && slot->hasDestination;
}

// Gives the point as it was asked for, not the one snapped onto the mesh; zero when there is none.
Vec3 NavCrowd::destination(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "destination");
    return slot != nullptr && slot->hasDestination ? slot->destination : Vec3{};
}

// A stop() stays in force, so a later destination still waits for resume().
void NavCrowd::clearDestination(NavAgentId id) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "clearDestination");
    if (slot == nullptr) return;
    slot->hasDestination = false;
    slot->arrived = false;
    c.holdStill(*slot);
}

bool NavCrowd::hasArrived(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "hasArrived");
    return slot != nullptr && slot->hasDestination && slot->arrived;
}

float NavCrowd::remainingDistance(NavAgentId id) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "remainingDistance");
    if (slot == nullptr || !slot->hasDestination) return 0.0f;
    dtCrowdAgent* ag = c.agent(*slot);
    if (ag == nullptr) return 0.0f;
    // No length reaches infinity, so remaining() does not settle for a lower bound from the
    // crowd's short list.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) return c.remaining(*ag, std::numeric_limits<float>::infinity());
    // An arrived or stopped agent has no valid target in the crowd, so its path is measured afresh
    // from where it stands now.
    c.mesh->findPath(nav::toVec3(ag->npos), nav::toVec3(slot->target), c.scratchPath);
    return c.scratchPath.length();
}

bool NavCrowd::pathCorners(NavAgentId id, NavPath& path) {
    Impl& c = *impl_;
    // Cleared before the checks, so the early refusals leave an empty path and not the caller's
    // former one.
    path.clear();
    Impl::Slot* slot = c.find(id, "pathCorners");
    if (slot == nullptr || !slot->hasDestination) return false;
    dtCrowdAgent* ag = c.agent(*slot);
    if (ag == nullptr) return false;
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0) {
        // Standing still: the crowd keeps no corridor then, so ask the mesh.
        return c.mesh->findPath(nav::toVec3(ag->npos), nav::toVec3(slot->target), path) != NavPathStatus::Invalid;
    }
    int count = 0;
    // Laid from the agent's present position over the whole corridor, because the crowd's own list
    // holds just the next few corners.
    const dtStatus status = c.query->findStraightPath(
        ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(), c.cornerVerts.data(),
        c.cornerFlags.data(), c.cornerPolys.data(), &count, static_cast<int>(NavPath::kMaxCorners));
    if (dtStatusFailed(status) || count == 0) return false;
    for (int i = 0; i < count; ++i) path.addCorner(nav::toVec3(&c.cornerVerts[static_cast<std::size_t>(3 * i)]));
    path.setStatus(ag->corridor.getLastPoly() == ag->targetRef ? NavPathStatus::Complete : NavPathStatus::Partial);
    return true;
}

// The destination is kept for resume(). The speed limit left by braking is lifted, and an agent
// outside the crowd just has the flag set.
void NavCrowd::stop(NavAgentId id) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "stop");
    if (slot == nullptr || slot->stopped) return;
    slot->stopped = true;
    if (dtCrowdAgent* ag = c.agent(*slot)) {
        ag->params.maxSpeed = std::max(slot->params.speed, 0.0f);
        c.holdStill(*slot);
    }
}

// Holding still dropped the crowd's request, and the agent may have been pushed meanwhile, so the
// path is planned again from where it is.
void NavCrowd::resume(NavAgentId id) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "resume");
    if (slot == nullptr || !slot->stopped) return;
    slot->stopped = false;
    dtCrowdAgent* ag = c.agent(*slot);
    if (slot->hasDestination && !slot->arrived && ag != nullptr) c.plan(*slot, *ag);
}

bool NavCrowd::isStopped(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "isStopped");
    return slot != nullptr && slot->stopped;
}

bool NavCrowd::warp(NavAgentId id, Vec3 position) {
    Impl& c = *impl_;
    Impl::Slot* slot = c.find(id, "warp");
    if (slot == nullptr) return false;
    // A disabled agent takes the position unchecked; it is matched to the mesh when it is enabled.
    if (!slot->enabled) {
        slot->position = position;
        return true;
    }
    dtCrowdAgent* ag = c.agent(*slot);
    // Enabled but not in the crowd: this is the second chance for an agent whose first position
    // was off the mesh.
    if (ag == nullptr) {
        slot->position = position;
        return c.place(*slot);
    }
    float nearest[3];
    const dtPolyRef ref = c.snap(nav::Float3(position), nearest);
    if (ref == 0) return c.refuse(*slot, "cannot be warped to ", position, ", which is off the navigation mesh");
    // Corridor and position must change together, and velocities and corners of the old place are
    // dropped so that neither motion nor path length carries over. plan() or holdStill() then
    // gives the crowd a request that fits the new place.
    ag->corridor.reset(ref, nearest);
    dtVcopy(ag->npos, nearest);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->boundary.reset();
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->topologyOptTime = 0.0f;
    ag->ncorners = 0;
    slot->position = nav::toVec3(nearest);
    if (slot->hasDestination) c.plan(*slot, *ag);
    else c.holdStill(*slot);
    return true;
}

// The crowd's position comes first, as the slot's copy is out of date while the agent walks.
Vec3 NavCrowd::position(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "position");
    if (slot == nullptr) return {};
    const dtCrowdAgent* ag = impl_->agent(*slot);
    return ag != nullptr ? nav::toVec3(ag->npos) : slot->position;
}

Vec3 NavCrowd::velocity(NavAgentId id) const {
    const Impl::Slot* slot = impl_->find(id, "velocity");
    if (slot == nullptr) return {};
    const dtCrowdAgent* ag = impl_->agent(*slot);
    return ag != nullptr ? nav::toVec3(ag->vel) : Vec3{};
}

// --- Time ---

void NavCrowd::update(float dt) {
    Impl& c = *impl_;
    if (!c.crowd) return;
    // Asked before the mesh updates, since afterwards it could no longer tell that a re-cut was
    // pending.
    const bool meshChanging = !c.mesh->isUpToDate();
    c.mesh->update();
    if (meshChanging) c.resnapIdle();
    // Written this way round to turn away NaN as well as zero and negative steps. The mesh has
    // been brought up to date by then, so obstacles take effect even in a paused frame.
    if (!(dt > 0.0f)) return;

    // Limits go in before the step, which reads them when it works out velocities.
    for (Impl::Slot& slot : c.slots) {
        dtCrowdAgent* ag = slot.alive ? c.agent(slot) : nullptr;
        if (ag != nullptr && c.walking(slot, *ag)) c.brake(slot, *ag, dt);
    }

    c.crowd->update(dt, nullptr);

    for (Impl::Slot& slot : c.slots) {
        dtCrowdAgent* ag = slot.alive ? c.agent(slot) : nullptr;
        if (ag == nullptr) continue;
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
            // Pushed off by a re-cut mesh: put it back on the nearest floor if there is one.
            float nearest[3];
            const dtPolyRef ref = c.snap(ag->npos, nearest);
            if (ref == 0) {
                // Logged once, not each frame, while the agent stays in its slot and is tried
                // again on the next update.
                c.refuse(slot, "has left the navigation mesh at ", nav::toVec3(ag->npos));
                continue;
            }
            ag->corridor.reset(ref, nearest);
            dtVcopy(ag->npos, nearest);
            ag->state = DT_CROWDAGENT_STATE_WALKING;
            if (slot.hasDestination) c.plan(slot, *ag);
            else c.holdStill(slot);
            continue;
        }
        if (!c.walking(slot, *ag)) continue;
        // Arrival is judged on positions after the step, so an agent stops in the same update that
        // brings it within range.
        const float within = arrivedWithin(slot.params.stoppingDistance);
        if (c.remaining(*ag, within + 1.0f) <= within) c.arrive(slot, *ag);
    }
}

}  // namespace cb
