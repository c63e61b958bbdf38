/*
 * Walks an object round a list of points, either by steering a NavMeshAgent that is present and
 * enabled or by writing the transform directly. onTick asks target() for the current point and
 * hands it to one of the two ways; both call advance() on arrival, so the next point is taken up
 * on the following tick. advance() and setMoving() clear agentHasPoint_, which makes steerAgent
 * give the agent a destination again.
 */
#include "platform/kits/character/PatrolWalker.h"

#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"

namespace cb {

const bool PatrolWalker::registered_ = registerClass<PatrolWalker>("PatrolWalker", [](auto& c) {
    c.field("points", &PatrolWalker::points_);
    c.field("speed", &PatrolWalker::speed_);
    c.field("moving", &PatrolWalker::moving_);
    c.field("arriveDistance", &PatrolWalker::arriveDistance_);
    c.field("turnSpeed", &PatrolWalker::turnSpeed_);
    c.op("setMoving", &PatrolWalker::setMoving);
});

void PatrolWalker::onStarted() { agent_ = getComponent<NavMeshAgent>(); }

void PatrolWalker::setMoving(bool moving) {
    if (moving_ == moving) return;
    moving_ = moving;
    // The agent's path is dropped below when stopping, so the same point must be handed over again
    // once movement is switched back on.
    agentHasPoint_ = false;
    if (!moving) {
        if (NavMeshAgent* agent = agent_.get(); agent && agent->isActiveAndEnabled()) agent->resetPath();
    }
}

SceneObject* PatrolWalker::target() {
    // Skip empty entries, at most once round the list.
    for (std::size_t tries = 0; tries < points_.size(); ++tries) {
        // The index can stand past the end after a skip below or after the list was shortened
        // through points(). With 3 points, skipping index 2 leaves 3, which wraps to 0 here.
        if (current_ >= points_.size()) current_ = 0;
        if (SceneObject* p = points_[current_].get()) return p;
        if (!warned_) Log::warning("PatrolWalker on ", object().path(), ": points[", current_, "] is empty; skipped");
        warned_ = true;
        ++current_;
    }
    if (!warned_) Log::warning("PatrolWalker on ", object().path(), ": no points to walk to");
    warned_ = true;
    return nullptr;
}

void PatrolWalker::advance() {
    // The empty test keeps the modulo from dividing by zero; with 3 points, index 2 goes on to 0.
    current_ = points_.empty() ? 0 : (current_ + 1) % points_.size();
    agentHasPoint_ = false;
}

void PatrolWalker::onTick() {
    if (!moving_) return;
    SceneObject* point = target();
    if (!point) return;
    NavMeshAgent* agent = agent_.get();
    if (agent && agent->isActiveAndEnabled()) steerAgent(*agent, *point);
    else walkStraight(*point, engine().time().deltaTime());
}

void PatrolWalker::steerAgent(NavMeshAgent& agent, SceneObject& point) {
    const Vec3 goal = point.transform().position();
    Vec3 flat = goal - transform().position();
    // Height is left out, so a point placed above or below the agent's origin can still be
    // reached.
    flat.y = 0;
    if (flat.length() <= arriveDistance_) {
        advance();
        return;
    }
    // Compared on each tick, so a setSpeed() made in the middle of a walk still reaches the agent.
    if (agent.speed() != speed_) agent.setSpeed(speed_);
    if (agent.isStopped()) agent.resume();
    // Planned once per point, not per frame; a refused point is tried again next frame.
    if (!agentHasPoint_) agentHasPoint_ = agent.setDestination(goal);
}

void PatrolWalker::walkStraight(SceneObject& point, float dt) {
    if (dt <= 0) return;
    Transform& t = transform();
    const Vec3 here = t.position();
    Vec3 goal = point.transform().position();
    goal.y = here.y;
    Vec3 way = goal - here;
    if (way.length() <= arriveDistance_) {
        advance();
        return;
    }
    t.setPosition(moveTowards(here, goal, speed_ * dt));
    // Yaw is measured from +Z toward +X, hence x before z: a way of (1, 0, 0) gives 90 degrees.
    const float wantYaw = std::atan2(way.x, way.z) * kRadToDeg;
    const float yaw = t.eulerAngles().y;
    const float step = turnSpeed_ * dt;
    const float turn = deltaAngle(yaw, wantYaw);
    // Turns by at most one step and lands exactly on the wanted yaw when it is within reach. At
    // 360 degrees per second and dt 0.05 the step is 18, so a turn of -90 changes the yaw by -18
    // this frame.
    const float newYaw = std::fabs(turn) <= step ? wantYaw : yaw + std::copysign(step, turn);
    t.setRotation(Quat::euler(0, newYaw, 0));
}

}  // namespace cb
