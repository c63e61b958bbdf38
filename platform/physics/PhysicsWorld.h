#pragma once
// The physics of one loaded scene, on Bullet: colliders, rigid bodies, fixed steps, trigger and
// collision events, ray casts.
//
// How it fits the frame: before the fixed steps the engine pushes the poses of colliders it moved
// by their transforms (setPose); it then calls step(0.02) for each whole step of game time, and
// after each step reads triggerEvents(), collisionEvents() and movedBodies() and hands them on.
// Everything runs on the main thread; nothing here calls back into the engine.
//
// Kinds of collider:
// - static: no body; moved only by setPose (a door's frame, a trigger volume, a fist).
// - kinematic body: moved only by setPose; pushes dynamic bodies it runs into.
// - dynamic body: moved by the simulation; its pose is read back through movedBodies().
// A body whose collider is a trigger behaves as kinematic while it is one, so switching the flag
// on a dynamic body never drops it through the floor; clearing the flag makes it dynamic again.
//
// Overlap and contact rules (the engine's hooks follow them as they are):
// - A pair is looked at only when one side is a body; two static colliders never meet.
// - Trigger pairs: at least one side is a trigger. They overlap when Bullet's contact manifold
//   holds a point at distance <= 0 (a bounding-box overlap alone does not count).
// - Enter on the first step a pair overlaps, Stay on every later step while it still does, Exit
//   on the first step it no longer does. Each pair is reported at most once per step.
// - Taking a collider out of play counts as leaving: disabling it, removing it, clearing its
//   trigger flag or ignoring the pair all give an Exit at the next step to every pair it was in.
//   So every Enter is matched by exactly one Exit and "who is inside" counts stay balanced. The
//   exit of a removed collider names its stale id (which reads invalid) and its old user value.
//   Switching something off and on again between two steps is not seen: state is sampled per step.
// - Collision pairs: both sides solid and at least one dynamic. Collision enter on the first step
//   of contact, with its contact points; contact that starts again after a break is a new enter.
// - Order within a step: trigger exits, then enters, then stays; then collision enters. Within
//   each group pairs go by id. The same inputs give the same events.
// - Events stay readable until the next step; a steady step allocates nothing.
//
// Bad input never stops the game: a shape with a non-positive size, a mesh with no triangles or
// indices out of range, or a body with a non-positive mass is refused with one warning line that
// names the owner; use of a removed collider's id logs one line and does nothing.

#include "platform/core/Math.h"
#include "platform/physics/BodyDef.h"
#include "platform/physics/BodyPose.h"
#include "platform/physics/ColliderDef.h"
#include "platform/physics/ColliderId.h"
#include "platform/physics/TriggerEvent.h"
#include "platform/physics/WorldCollisionEvent.h"
#include "platform/physics/WorldRayHit.h"
#include "platform/physics/WorldRayOptions.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace cb {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // World.
    // - Gravity in m/s², default (0, -9.81, 0); changing it reaches every dynamic body.
    // - step: one fixed step of dt seconds (the engine uses 0.02); a non-positive dt is refused.
    void setGravity(Vec3 gravity);
    Vec3 gravity() const;
    void step(float dt);

    // Colliders.
    // - name is the owner's name, used only in log lines.
    // - Returns the null id when the definition is refused (one warning line says why).
    // - removeCollider also removes its body; its id and every copy of it read invalid afterwards.
    ColliderId createCollider(std::string_view name, const ColliderDef& def);
    void removeCollider(ColliderId id);
    bool isValid(ColliderId id) const;
    std::size_t colliderCount() const;

    // Per-collider state. Getters on an invalid id return defaults; setters log and do nothing.
    // - A disabled collider takes part in nothing: no events, no contacts, no ray hits; its body
    //   keeps its velocity for when it comes back.
    // - setScale resizes the shape as in ColliderDef; a scale that makes a size non-positive is
    //   refused and the old scale kept.
    void setEnabled(ColliderId id, bool enabled);
    bool isEnabled(ColliderId id) const;
    void setTrigger(ColliderId id, bool trigger);
    bool isTrigger(ColliderId id) const;
    void setScale(ColliderId id, Vec3 scale);
    std::uint64_t userValue(ColliderId id) const;  // 0 for an invalid id, without a log line
    void setUserValue(ColliderId id, std::uint64_t value);
    const std::string& name(ColliderId id) const;  // empty for an invalid id

    // Poses: the owner's world pose (the shape's centre is applied on top).
    // - setPose teleports a dynamic body and moves a static or kinematic collider; a kinematic
    //   body moved between two steps pushes what it meets at the speed of that move.
    // - movedBodies: after each step, the dynamic bodies that are awake, in a stable order.
    void setPose(ColliderId id, Vec3 position, Quat rotation);
    Vec3 position(ColliderId id) const;
    Quat rotation(ColliderId id) const;
    std::span<const BodyPose> movedBodies() const;

    // Rigid bodies, one per collider.
    // - addBody replaces any body the collider had; a dynamic body on a mesh is refused.
    // - Forces in newtons act during the next step only; impulses in N·s change the velocity at
    //   once (a sleeping body is woken first). Both do nothing on a kinematic body.
    // - Velocities in m/s and rad/s; setting one wakes the body.
    // - setKinematic re-adds the body to the world (gravity and pairing are set on adding) and
    //   starts it at rest either way.
    bool addBody(ColliderId id, const BodyDef& def);
    void removeBody(ColliderId id);
    bool hasBody(ColliderId id) const;
    void setKinematic(ColliderId id, bool kinematic);
    bool isKinematic(ColliderId id) const;
    float mass(ColliderId id) const;
    void addForce(ColliderId id, Vec3 force);
    void addImpulse(ColliderId id, Vec3 impulse);
    Vec3 linearVelocity(ColliderId id) const;
    void setLinearVelocity(ColliderId id, Vec3 velocity);
    Vec3 angularVelocity(ColliderId id) const;
    void setAngularVelocity(ColliderId id, Vec3 radiansPerSecond);

    // Ignored pairs: the two never touch or overlap (and an overlap in progress ends with an Exit
    // at the next step). Kept when either side is disabled, rebuilt or gets a body; dropped with
    // a removed collider.
    void setIgnoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool isIgnoringCollision(ColliderId a, ColliderId b) const;

    // Events of the last step (see the rules above).
    std::span<const TriggerEvent> triggerEvents() const;
    std::span<const WorldCollisionEvent> collisionEvents() const;

    // Ray casts against enabled colliders, from origin along direction (need not be unit length)
    // up to maxDistance metres. A zero direction is refused with a log line.
    // - raycastAll fills `hits` (cleared first), nearest first, one hit per collider, and returns
    //   the count; reuse the vector to keep the query free of allocation.
    std::optional<WorldRayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                       const WorldRayOptions& options = {}) const;
    std::size_t raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<WorldRayHit>& hits,
                           const WorldRayOptions& options = {}) const;

    // Bullet underneath, for this layer's own helpers (CharacterMover) and for benchmarks.
    // Changes made through these bypass the bookkeeping above. A collider's Bullet object carries
    // the collider's index as its user index and is replaced when its body or flags change.
    btDiscreteDynamicsWorld& nativeWorld();
    btCollisionObject* nativeObject(ColliderId id);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace cb
