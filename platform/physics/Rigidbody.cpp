/*
 * Passes a component's settings and calls on to the physics world, which holds the moving body
 * itself. Forces, impulses and velocity changes first go through bodyId, which finds the carrying
 * collider's world id or logs a warning. The link to the world is system_ and collider_, which the
 * methods here only read and which may be null. Enabling, disabling and destroying are reported to
 * PhysicsSystem.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace cb {

const bool Rigidbody::registered_ = registerClass<Rigidbody>("Rigidbody", [](auto& c) {
    c.field("mass", &Rigidbody::mass_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_);
});

namespace {
// Bullet's damping is the share of speed lost per second, v *= (1 - d)^t; a drag coefficient
// k (v' = -k v) loses 1 - e^-k of it.
float damping(float drag) { return drag > 0 ? std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f) : 0.0f; }
}  // namespace

BodyDef Rigidbody::bodyDef() const {
    BodyDef def;
    def.mass = mass_;
    def.kinematic = isKinematic_;
    def.useGravity = useGravity_;
    def.linearDamping = damping(drag_);
    // The default angular drag of 0.05 gives 1 - e^-0.05, about 0.049, so roughly 95% of the spin
    // is left after one second.
    def.angularDamping = damping(angularDrag_);
    return def;
}

Collider* Rigidbody::bodyCollider() const { return collider_.get(); }

// Leaves out untouched on failure, so callers use the id only when this returns true.
bool Rigidbody::bodyId(const char* operation, ColliderId& out) const {
    const Collider* collider = collider_.get();
    if (system_ == nullptr || collider == nullptr || collider->worldId().isNull()) {
        Log::warning("Rigidbody on ", object().path(), ": ", operation,
                     " without a collider to carry the body; nothing happens");
        return false;
    }
    out = collider->worldId();
    return true;
}

void Rigidbody::addForce(Vec3 force) {
    if (ColliderId id; bodyId("addForce", id)) system_->world().addForce(id, force);
}

void Rigidbody::addImpulse(Vec3 impulse) {
    if (ColliderId id; bodyId("addImpulse", id)) system_->world().addImpulse(id, impulse);
}

Vec3 Rigidbody::velocity() const {
    const Collider* collider = collider_.get();
    // Reading is silent without a body: no system or collider gives zero, whereas the setters log
    // a warning.
    return system_ != nullptr && collider != nullptr ? system_->world().linearVelocity(collider->worldId()) : Vec3{};
}

void Rigidbody::setVelocity(Vec3 velocity) {
    if (ColliderId id; bodyId("setVelocity", id)) {
        // A kinematic body ignores the new velocity without a log line, but a missing collider has
        // already been warned about by then.
        if (!isKinematic_) system_->world().setLinearVelocity(id, velocity);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    const Collider* collider = collider_.get();
    return system_ != nullptr && collider != nullptr ? system_->world().angularVelocity(collider->worldId()) : Vec3{};
}

void Rigidbody::setAngularVelocity(Vec3 radiansPerSecond) {
    if (ColliderId id; bodyId("setAngularVelocity", id)) {
        if (!isKinematic_) system_->world().setAngularVelocity(id, radiansPerSecond);
    }
}

void Rigidbody::setKinematic(bool kinematic) {
    // The world's setKinematic puts the body at rest, so repeating the current value must not
    // reach it or a moving body would stop.
    if (isKinematic_ == kinematic) return;
    // Stored even when there is no collider yet, because bodyDef reads it for a body made later.
    isKinematic_ = kinematic;
    const Collider* collider = collider_.get();
    if (system_ != nullptr && collider != nullptr && !collider->worldId().isNull())
        system_->world().setKinematic(collider->worldId(), kinematic);
}

// Asks the engine for the system because system_ starts out null.
void Rigidbody::onEnabled() { PhysicsSystem::of(engine()).rigidbodyEnabled(*this); }

void Rigidbody::onDisabled() {
    // An object going inactive takes its colliders out of play already; the body waits for them.
    if (system_ != nullptr && object().activeInHierarchy()) system_->rigidbodyRemoved(*this);
}

void Rigidbody::onDestroyed() {
    // With the whole object going, its colliders go too: no point in rebuilding them static first.
    if (system_ != nullptr && !object().destroyPending()) system_->rigidbodyRemoved(*this);
}

}  // namespace cb
