#pragma once
// "NavMeshAgent": a scene object that walks the scene's navigation mesh, moved by the
// NavigationSystem's crowd.
//
// Fields (metres, seconds, degrees): speed 3.5, acceleration 8, angularSpeed 120 (how fast it
// turns to face where it walks), stoppingDistance 0, radius 0.5 and height 2 (its body among
// other agents; walls keep the mesh's own agent radius away), baseOffset 0 (how far the object's
// origin stands above the mesh), updateRotation true, avoidOthers true.
//
// Life:
// - The component's enabled flag is the agent's: enabled on an active object it joins the crowd
//   at the mesh point nearest its object; disabled (or its object deactivated) it leaves the
//   crowd, keeps its position and drops its destination. isStopped and the fields survive.
// - Once a frame, after the scripts' ticks, its object takes the agent's position (plus
//   baseOffset) and, while moving, turns its yaw towards the velocity at angularSpeed.
// - Moving the object by its transform (a script's teleport) warps the agent there: seen by the
//   next frame, or at once by the next call below. A move counts when it is more than 1 cm
//   across or 0.5 m up or down (less is the physics settling the body, and is ignored).
//
// Destinations:
// - setDestination plans at once: pathCorners, remainingDistance read the new path straight
//   after it. It returns false and keeps the previous destination when the agent is disabled or
//   not on the mesh, or the point is off the mesh; one line naming the object says why (once,
//   until a destination is accepted again). A scene without a mesh refuses silently: its build
//   failure was logged.
// - It walks until the rest of its path is no longer than stoppingDistance, brakes to rest
//   just inside it (never outside, however near other agents or obstacles stand) and reports
//   hasArrived. stop() / setIsStopped(true) keeps the destination and halts.
// - Without a destination, remainingDistance is 0 and pathCorners is empty.

#include <span>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavAgentId.h"
#include "platform/nav/NavAgentParams.h"
#include "platform/nav/NavPath.h"

namespace cb {

class NavCrowd;
class NavigationSystem;

class NavMeshAgent : public Component {
public:
    // --- Destination ---
    bool setDestination(Vec3 destination);
    // The last destination accepted; the object's position when there is none.
    Vec3 destination() const;
    bool hasDestination() const;
    // Drops the destination; the agent brakes to rest.
    void resetPath();
    bool hasArrived() const;
    float remainingDistance();
    // The corners of the current path from where the agent stands; false and empty without one.
    bool pathCorners(NavPath& out);
    // The same into the agent's own path, good until the next call.
    std::span<const Vec3> pathCorners();

    // --- Movement ---
    float speed() const { return speed_; }
    void setSpeed(float metresPerSecond) {
        speed_ = metresPerSecond;
        pushParams();
    }
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float metres) {
        stoppingDistance_ = metres;
        pushParams();
    }
    float acceleration() const { return acceleration_; }
    void setAcceleration(float metresPerSecondSquared) {
        acceleration_ = metresPerSecondSquared;
        pushParams();
    }
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float radius() const { return radius_; }
    void setRadius(float metres) {
        radius_ = metres;
        pushParams();
    }
    float height() const { return height_; }
    void setHeight(float metres) {
        height_ = metres;
        pushParams();
    }
    float baseOffset() const { return baseOffset_; }
    void setBaseOffset(float metres) { baseOffset_ = metres; }
    bool updateRotation() const { return updateRotation_; }
    void setUpdateRotation(bool turn) { updateRotation_ = turn; }

    // Metres per second; zero outside the crowd.
    Vec3 velocity() const;
    bool isStopped() const { return stopped_; }
    void setIsStopped(bool stopped);
    void stop() { setIsStopped(true); }
    void resume() { setIsStopped(false); }
    // Moves the object and the agent at once to the mesh point nearest `position`; it keeps its
    // destination and plans again from there. False (and nothing moves) when the point is off
    // the mesh. Outside the crowd (disabled, or no mesh) only the object moves, and it is false.
    bool warp(Vec3 position);
    // Enabled, in the crowd and standing on the mesh.
    bool isOnNavMesh() const;

    // --- Hooks ---
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    // --- NavigationSystem bookkeeping ---
    void enterCrowd(NavCrowd& crowd);
    void leaveCrowd();
    // Before the crowd moves: warps after a teleport, pushes fields a script changed directly.
    void beforeStep();
    // After the crowd moved: the object follows the agent.
    void afterStep(float dt);
    NavAgentId agentId() const { return id_; }

private:
    NavAgentParams params() const;
    void pushParams();
    bool inCrowd() const;
    // Makes sure the scene is cut and the agent is where its object is; true when in the crowd.
    bool ready();
    void syncFromObject();
    void placeObject(Vec3 agentPosition);
    bool refuse(const char* why);

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    float baseOffset_ = 0.0f;
    bool updateRotation_ = true;
    bool avoidOthers_ = true;

    NavigationSystem* system_ = nullptr;
    NavCrowd* crowd_ = nullptr;
    NavAgentId id_{};
    NavAgentParams pushed_{};
    Vec3 placedAt_{};  // where the agent last put its object
    bool stopped_ = false;
    bool warned_ = false;
    // What it last turned its object to, so that walking straight on costs no turning.
    Quat facingRotation_{0, 0, 0, 0};
    Vec3 facingEuler_{};
    float facingYaw_ = 0.0f;
    NavPath path_;
    static const bool registered_;
};

}  // namespace cb
