/*
 * Keeps a scene object and its agent in the crowd in step, in both directions. Before the crowd
 * moves, a jump of the object is passed on as a warp and changed fields are pushed; afterwards the
 * object takes the agent's position and turns towards its velocity. Both halves share placedAt_: a
 * placement records it, and a later difference means that something else moved the object. Calls
 * that read or plan a path go through ready(), which has the mesh cut if needed and syncs first,
 * so they answer for the object's present position.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavigationSystem.h"

namespace cb {
namespace {

// A move of the object counts as a teleport beyond these (less is the physics settling it).
constexpr float kTeleportAcross = 0.01f;
constexpr float kTeleportUpDown = 0.5f;
// Slower than this the agent keeps its heading.
constexpr float kTurnSpeed = 0.1f;
// Degrees of heading not worth a turn.
constexpr float kTurnTolerance = 0.05f;

// This list and the one in params() are kept by hand: a field missing from either would change
// without the crowd hearing of it.
bool sameParams(const NavAgentParams& a, const NavAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.speed == b.speed && a.acceleration == b.acceleration &&
           a.stoppingDistance == b.stoppingDistance && a.avoidOthers == b.avoidOthers;
}

// The signed smallest turn from `from` to `to`, degrees in [-180, 180).
float turnBetween(float from, float to) {
    // From 350 to 10: -340 + 180 = -160, which fmod leaves negative, so 360 is added to give 200,
    // and 200 - 180 is a turn of +20 rather than -340.
    float d = std::fmod(to - from + 180.0f, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d - 180.0f;
}

}  // namespace

// Fields are bound as member pointers, so a write through them skips the setters; pushParams()
// finds such a change by comparison before the next step.
const bool NavMeshAgent::registered_ = registerClass<NavMeshAgent>("NavMeshAgent", [](auto& c) {
    c.field("speed", &NavMeshAgent::speed_)
        .field("acceleration", &NavMeshAgent::acceleration_)
        .field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .field("radius", &NavMeshAgent::radius_)
        .field("height", &NavMeshAgent::height_)
        .field("baseOffset", &NavMeshAgent::baseOffset_)
        .field("updateRotation", &NavMeshAgent::updateRotation_)
        .field("avoidOthers", &NavMeshAgent::avoidOthers_);
    c.op("stop", &NavMeshAgent::stop)
        .op("resume", &NavMeshAgent::resume)
        .op("resetPath", &NavMeshAgent::resetPath)
        .op("setIsStopped", &NavMeshAgent::setIsStopped)
        .op("setSpeed", &NavMeshAgent::setSpeed)
        .op("setStoppingDistance", &NavMeshAgent::setStoppingDistance);
});

// --- Hooks ---

void NavMeshAgent::onCreated() { system_ = &NavigationSystem::of(engine()); }

void NavMeshAgent::onEnabled() {
    warned_ = false;
    if (system_) system_->join(*this);
}

void NavMeshAgent::onDisabled() {
    if (system_) system_->leave(*this);
}

void NavMeshAgent::onDestroyed() {
    if (system_) system_->leave(*this);
}

// --- Crowd bookkeeping ---

NavAgentParams NavMeshAgent::params() const {
    NavAgentParams p;
    p.radius = radius_;
    p.height = height_;
    p.speed = speed_;
    p.acceleration = acceleration_;
    p.stoppingDistance = stoppingDistance_;
    p.avoidOthers = avoidOthers_;
    return p;
}

// Both halves are tested because crowd_ is set before createAgent() answers, and the id may be
// null.
bool NavMeshAgent::inCrowd() const { return crowd_ != nullptr && !id_.isNull(); }

// Leaves first, so entering twice does not abandon an agent in the crowd. Storing pushed_ here
// keeps the next pushParams() from sending the same values again.
void NavMeshAgent::enterCrowd(NavCrowd& crowd) {
    leaveCrowd();
    crowd_ = &crowd;
    pushed_ = params();
    const Vec3 at = transform().position();
    id_ = crowd.createAgent(object().path(), at - Vec3{0.0f, baseOffset_, 0.0f}, pushed_);
    // stopped_ outlives a stay in the crowd, so a new agent has to be told of it.
    if (stopped_) crowd.stop(id_);
    // Off the mesh the object stays put, and its position is recorded so that only a real move
    // later triggers another try.
    if (crowd.isOnMesh(id_)) placeObject(crowd.position(id_));
    else placedAt_ = at;
}

void NavMeshAgent::leaveCrowd() {
    if (inCrowd()) crowd_->destroyAgent(id_);
    crowd_ = nullptr;
    id_ = {};
}

void NavMeshAgent::pushParams() {
    if (!inCrowd()) return;
    const NavAgentParams p = params();
    if (sameParams(p, pushed_)) return;
    crowd_->setParams(id_, p);
    pushed_ = p;
}

// ensureMesh() may end in enterCrowd() for this agent, so membership is tested after it and not
// before.
bool NavMeshAgent::ready() {
    if (system_ == nullptr || !isActiveAndEnabled()) return false;
    if (crowd_ == nullptr) system_->ensureMesh();  // places this agent when it cuts the scene
    if (!inCrowd()) return false;
    syncFromObject();
    pushParams();
    return true;
}

void NavMeshAgent::placeObject(Vec3 agentPosition) {
    transform().setPosition(agentPosition + Vec3{0.0f, baseOffset_, 0.0f});
    // Read back from the transform rather than computed, so that rounding in there is not later
    // taken for a move.
    placedAt_ = transform().position();
}

void NavMeshAgent::syncFromObject() {
    const Vec3 now = transform().position();
    const Vec3 moved = now - placedAt_;
    if (moved.x * moved.x + moved.z * moved.z <= kTeleportAcross * kTeleportAcross &&
        std::fabs(moved.y) <= kTeleportUpDown)
        return;
    // Recorded before the warp, so a spot off the mesh is tried once and not again every frame.
    placedAt_ = now;
    const Vec3 feet = now - Vec3{0.0f, baseOffset_, 0.0f};
    if (!crowd_->isEnabled(id_)) {
        // Lost after an earlier teleport off the mesh: try again from here.
        crowd_->warp(id_, feet);
        // The warp's result is not used here; isOnMesh() below decides once the agent is enabled
        // again.
        crowd_->setEnabled(id_, true);
        if (stopped_) crowd_->stop(id_);
    } else if (!crowd_->warp(id_, feet)) {
        // Off the mesh (the crowd said so): the agent stands aside until its object is moved
        // back, rather than dragging the object back to where it was.
        crowd_->setEnabled(id_, false);
        return;
    }
    if (crowd_->isOnMesh(id_)) placeObject(crowd_->position(id_));
}

void NavMeshAgent::beforeStep() {
    if (!inCrowd()) return;
    syncFromObject();
    pushParams();
}

void NavMeshAgent::afterStep(float dt) {
    if (!inCrowd() || !crowd_->isOnMesh(id_)) return;
    placeObject(crowd_->position(id_));
    // The position is taken even without elapsed time; only the turn needs dt, and this form also
    // rejects NaN.
    if (!updateRotation_ || !(dt > 0.0f)) return;
    const Vec3 v = crowd_->velocity(id_);
    if (v.x * v.x + v.z * v.z < kTurnSpeed * kTurnSpeed) return;
    const float heading = std::atan2(v.x, v.z) * kRadToDeg;  // yaw 0 faces +z, 90 faces +x
    // Walking straight on, nothing needs turning; what it turned to last is known unless
    // something else has turned it since.
    const Quat rotation = transform().rotation();
    // An unchanged rotation lets the stored angles be used, with no conversion from the
    // quaternion. The initial all-zero value equals no unit rotation, so the first turn takes the
    // long way.
    const bool known = rotation == facingRotation_;
    const float yaw = known ? facingYaw_ : rotation.eulerAngles().y;
    const float turn = turnBetween(yaw, heading);
    if (known && std::fabs(turn) < kTurnTolerance) return;
    // At 120 degrees per second and dt 0.02 this is 2.4 degrees, so a yaw of 0 with heading 90
    // becomes 2.4. A negative speed counts as 0, which keeps the clamp's bounds in order.
    const float most = std::max(angularSpeed_, 0.0f) * dt;
    Vec3 euler = known ? facingEuler_ : rotation.eulerAngles();
    euler.y = yaw + std::clamp(turn, -most, most);
    transform().setEulerAngles(euler);
    facingEuler_ = euler;
    facingYaw_ = euler.y;
    facingRotation_ = transform().rotation();
}

// --- Destination ---

bool NavMeshAgent::refuse(const char* why) {
    // Stays set until a destination is accepted or the component is enabled again, so a script
    // asking every frame logs one line.
    if (!warned_) {
        warned_ = true;
        Log::warning(object().path(), ": NavMeshAgent ", why);
    }
    return false;
}

bool NavMeshAgent::setDestination(Vec3 destination) {
    if (!isActiveAndEnabled()) return refuse("is disabled or inactive; destination ignored");
    if (!ready()) return false;  // no mesh in this scene: its build failure was logged
    const bool accepted = crowd_->setDestination(id_, destination);  // a refusal is logged there
    if (accepted) warned_ = false;
    return accepted;
}

Vec3 NavMeshAgent::destination() const {
    if (inCrowd() && crowd_->hasDestination(id_)) return crowd_->destination(id_);
    return transform().position();
}

bool NavMeshAgent::hasDestination() const { return inCrowd() && crowd_->hasDestination(id_); }

void NavMeshAgent::resetPath() {
    if (inCrowd()) crowd_->clearDestination(id_);
}

bool NavMeshAgent::hasArrived() const { return inCrowd() && crowd_->hasArrived(id_); }

float NavMeshAgent::remainingDistance() { return ready() ? crowd_->remainingDistance(id_) : 0.0f; }

bool NavMeshAgent::pathCorners(NavPath& out) {
    // Cleared before anything can fail, so a false result never leaves old corners behind; the
    // span version relies on this.
    out.clear();
    return ready() && crowd_->pathCorners(id_, out);
}

std::span<const Vec3> NavMeshAgent::pathCorners() {
    pathCorners(path_);
    return path_.corners();
}

// --- Movement ---

Vec3 NavMeshAgent::velocity() const { return inCrowd() ? crowd_->velocity(id_) : Vec3{}; }

void NavMeshAgent::setIsStopped(bool stopped) {
    // Stored even outside the crowd, for enterCrowd() to apply.
    stopped_ = stopped;
    if (!inCrowd()) return;
    if (stopped) crowd_->stop(id_);
    else crowd_->resume(id_);
}

bool NavMeshAgent::warp(Vec3 position) {
    if (!ready()) {
        transform().setPosition(position);
        placedAt_ = transform().position();
        return false;
    }
    const Vec3 feet = position - Vec3{0.0f, baseOffset_, 0.0f};
    if (!crowd_->isEnabled(id_)) {
        crowd_->warp(id_, feet);
        crowd_->setEnabled(id_, true);
        if (stopped_) crowd_->stop(id_);
        if (!crowd_->isOnMesh(id_)) return false;
    } else if (!crowd_->warp(id_, feet)) {
        return false;
    }
    // Also updates placedAt_, so the next sync does not see this warp as a teleport.
    placeObject(crowd_->position(id_));
    return true;
}

bool NavMeshAgent::isOnNavMesh() const { return inCrowd() && crowd_->isOnMesh(id_); }

}  // namespace cb
