/*
 * Keeps one obstacle component represented in navigation, either as a volume carved from the mesh
 * or as a motionless crowd agent that others steer round. The enable and disable hooks only join
 * and leave the navigation system; enterMesh creates the one representation the carve flag asks
 * for, follow compares the current world volume with the last one pushed and sends on the
 * difference, and leaveMesh takes it out again. Mesh and crowd pointers are borrowed, and follow
 * does nothing unless both are set.
 */
#include "platform/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"

namespace cb {
namespace {

// A carved volume is handed to the mesh again only when it changed by more than this; the mesh
// itself re-cuts a moving one only past its own move threshold.
constexpr float kShapeTolerance = 1e-3f;
// An avoided obstacle's stand-in agent is put back under it once it drifts this far (other
// agents push it while they pass).
constexpr float kStandInDrift = 0.05f;

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

bool sameShape(const NavObstacleShape& a, const NavObstacleShape& b) {
    return a.kind == b.kind && distance(a.center, b.center) <= kShapeTolerance &&
           distance(a.size, b.size) <= kShapeTolerance && std::fabs(a.yaw - b.yaw) <= 0.01f;
}

// Agents are placed by their feet: a volume centred at y 1 with height 2 gives a foot at y 0.
Vec3 footOf(const NavObstacleShape& shape) { return shape.center - Vec3{0.0f, shape.size.y * 0.5f, 0.0f}; }

}  // namespace

const bool NavMeshObstacle::registered_ = registerClass<NavMeshObstacle>("NavMeshObstacle", [](auto& c) {
    c.field("shape", &NavMeshObstacle::shape_)
        .field("center", &NavMeshObstacle::center_)
        .field("size", &NavMeshObstacle::size_)
        .field("radius", &NavMeshObstacle::radius_)
        .field("height", &NavMeshObstacle::height_)
        .field("carve", &NavMeshObstacle::carve_);
});

void NavMeshObstacle::readShape() {
    std::string lower = shape_;
    // tolower is undefined for negative values other than EOF, so each character goes in as
    // unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (lower == "box" || lower.empty()) {
        kind_ = NavObstacleShape::Kind::Box;
    } else if (lower == "cylinder" || lower == "capsule") {
        kind_ = NavObstacleShape::Kind::Cylinder;
    } else {
        kind_ = NavObstacleShape::Kind::Box;
        Log::warning(object().path(), ": NavMeshObstacle shape '", shape_,
                     "' is neither box nor cylinder; taken as a box");
    }
}

NavObstacleShape NavMeshObstacle::worldShape() const {
    const Transform& t = transform();
    const Vec3 scale = absolute(t.lossyScale());
    const Vec3 center = t.transformPoint(center_);
    // A cylinder stays round under uneven scale by taking the larger horizontal one: radius 0.5 at
    // scale (2, 1, 3) becomes 1.5.
    if (kind_ == NavObstacleShape::Kind::Cylinder)
        return NavObstacleShape::cylinder(center, radius_ * std::max(scale.x, scale.z), height_ * scale.y);
    const Vec3 size = absolute(size_);
    return NavObstacleShape::box(center, {size.x * scale.x, size.y * scale.y, size.z * scale.z}, t.eulerAngles().y);
}

float NavMeshObstacle::avoidanceRadius(const NavObstacleShape& shape) const {
    return 0.5f * std::max(shape.size.x, shape.size.z);
}

// --- Hooks ---

void NavMeshObstacle::onCreated() {
    readShape();
    system_ = &NavigationSystem::of(engine());
}

void NavMeshObstacle::onEnabled() {
    if (system_) system_->join(*this);
}

void NavMeshObstacle::onDisabled() {
    if (system_) system_->leave(*this);
}

void NavMeshObstacle::onDestroyed() {
    if (system_) system_->leave(*this);
}

// --- Mesh bookkeeping ---

void NavMeshObstacle::enterMesh(NavMesh* mesh, NavCrowd* crowd) {
    // Drops any earlier representation first, so entering twice leaves no orphan. follow passes
    // the members themselves, which works because the parameters are copies that leaveMesh cannot
    // null.
    leaveMesh();
    mesh_ = mesh;
    crowd_ = crowd;
    if (mesh_ == nullptr || crowd_ == nullptr) return;
    pushed_ = worldShape();
    carvedAs_ = carve_;
    if (carve_) {
        carved_ = mesh_->addObstacle(pushed_);
        return;
    }
    NavAgentParams standIn;
    standIn.radius = avoidanceRadius(pushed_);
    standIn.height = std::max(pushed_.size.y, 0.1f);
    standIn.speed = 0.0f;
    standIn.acceleration = 0.0f;
    standIn.avoidOthers = false;
    avoided_ = crowd_->createAgent(object().path() + " (obstacle)", footOf(pushed_), standIn);
}

void NavMeshObstacle::leaveMesh() {
    if (mesh_ && !carved_.isNull()) mesh_->removeObstacle(carved_);
    if (crowd_ && !avoided_.isNull()) crowd_->destroyAgent(avoided_);
    // Resetting ids and pointers makes a second call do nothing.
    carved_ = {};
    avoided_ = {};
    mesh_ = nullptr;
    crowd_ = nullptr;
}

void NavMeshObstacle::follow() {
    if (mesh_ == nullptr || crowd_ == nullptr) return;
    if (carve_ != carvedAs_) {
        enterMesh(mesh_, crowd_);  // switched between carving and avoiding
        return;
    }
    const NavObstacleShape now = worldShape();
    if (carve_) {
        if (sameShape(now, pushed_)) return;
        // With kind, size and yaw unchanged only the centre is sent; otherwise the whole shape
        // goes.
        if (now.kind == pushed_.kind && distance(now.size, pushed_.size) <= kShapeTolerance &&
            std::fabs(now.yaw - pushed_.yaw) <= 0.01f)
            mesh_->setObstaclePosition(carved_, now.center);
        else mesh_->setObstacleShape(carved_, now);
        // Updated only after a change was sent, so slow drift adds up: after three steps of 0.0004
        // the distance is 0.0012, past the 0.001 tolerance.
        pushed_ = now;
        return;
    }
    if (avoidanceRadius(now) != avoidanceRadius(pushed_) || now.size.y != pushed_.size.y) {
        NavAgentParams p = crowd_->params(avoided_);
        p.radius = avoidanceRadius(now);
        p.height = std::max(now.size.y, 0.1f);
        crowd_->setParams(avoided_, p);
    }
    pushed_ = now;
    const Vec3 foot = footOf(now);
    const Vec3 at = crowd_->position(avoided_);
    const float dx = at.x - foot.x;
    const float dz = at.z - foot.z;
    // Only horizontal drift counts, compared squared to spare a root: 0.04 on both axes gives
    // 0.0032, above 0.0025, so the agent is warped.
    if (dx * dx + dz * dz > kStandInDrift * kStandInDrift) crowd_->warp(avoided_, foot);
}

}  // namespace cb
