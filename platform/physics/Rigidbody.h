#pragma once
// A rigid body: makes its object's collider move by the simulation (or, kinematic, by the
// transform, pushing what it runs into). Registered as "Rigidbody".
//
// Fields:
// - "mass" in kilograms (default 1; must be positive, or the world refuses the body with a log
//   line naming the object and the collider stays static).
// - "isKinematic" (default false): moved only by its transform; forces and gravity do nothing.
// - "useGravity" (default true).
// - "drag", "angularDrag": per second; the speed falls by a factor e^-drag each second (default
//   0 and 0.05).
//
// Which collider carries it (the rules of PhysicsSystem.h):
// - the first collider on its own object: a dynamic (or kinematic) body, whose pose is written
//   back to the object's transform after each step;
// - further colliders on its object, and colliders on objects below it, get kinematic bodies of
//   their own that follow their objects (they set off triggers, but do not add to this body).
// - With no collider on its object the Rigidbody moves nothing, and the operations below that
//   need a body log one line each and do nothing.
// - Disabling the component takes the body off its collider (which becomes static); enabling it
//   again puts a fresh body on, at rest. Deactivating the object keeps the body and its velocity
//   for when the object comes back.
//
// Units: forces in newtons (acting during the next step only), impulses in N·s (at once),
// velocities in m/s and rad/s. setKinematic can be switched any time; the body starts at rest.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/BodyDef.h"
#include "platform/physics/ColliderId.h"

namespace cb {

class Collider;
class PhysicsSystem;

class Rigidbody : public Component {
public:
    void addForce(Vec3 force);
    void addImpulse(Vec3 impulse);
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    void setKinematic(bool kinematic);
    bool isKinematic() const { return isKinematic_; }
    float mass() const { return mass_; }
    bool useGravity() const { return useGravity_; }

    // The collider carrying the body; null when it has none.
    Collider* bodyCollider() const;
    // What the world is given for the body.
    BodyDef bodyDef() const;

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    friend class PhysicsSystem;
    // The carrying collider's world id; false after one log line naming the operation.
    bool bodyId(const char* operation, ColliderId& out) const;

    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;

    PhysicsSystem* system_ = nullptr;
    Ref<Collider> collider_;
    static const bool registered_;
};

}  // namespace cb
