#pragma once
// "PatrolWalker": walks its object round a loop of points while its movement switch is on (guards
// on their rounds; a fighter switches it off to chase and on again when the player is gone).
//
// - Fields: "points" (objects visited in order, then from the first again), "speed" (metres per
//   game second, default 2), "moving" (the movement switch, default true), "arriveDistance"
//   (metres from a point that count as there, default 0.5), "turnSpeed" (degrees per second the
//   object turns to face its way, default 360).
// - With an enabled NavMeshAgent on its object the walker steers the agent: the agent's
//   destination is the point and its speed the walker's; the walk follows the mesh. Without one
//   it moves the object in a straight line at `speed`, keeping its height.
// - Switching movement off stops the walk where it is: the agent's path is dropped once, at the
//   switch, so that whoever steers the agent next owns it. Switching it on goes on toward the
//   same point. Setting the same value again changes nothing.
// - A disabled walker does nothing (and leaves the agent alone).
// - No usable points: one warning naming the object; it stands. A point that reads empty is
//   skipped with one warning.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace cb {

class NavMeshAgent;

class PatrolWalker : public Component {
public:
    bool moving() const { return moving_; }
    void setMoving(bool moving);
    // The index in `points` of the point it walks to.
    std::size_t currentPoint() const { return current_; }
    std::vector<Ref<SceneObject>>& points() { return points_; }
    float speed() const { return speed_; }
    void setSpeed(float metresPerSecond) { speed_ = metresPerSecond; }

    void onStarted() override;
    void onTick() override;

private:
    SceneObject* target();
    void advance();
    void steerAgent(NavMeshAgent& agent, SceneObject& point);
    void walkStraight(SceneObject& point, float dt);

    std::vector<Ref<SceneObject>> points_;
    float speed_ = 2.0f;
    bool moving_ = true;
    float arriveDistance_ = 0.5f;
    float turnSpeed_ = 360.0f;

    std::size_t current_ = 0;
    Ref<NavMeshAgent> agent_;
    bool agentHasPoint_ = false;  // the agent's destination is our current point
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
