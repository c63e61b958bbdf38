/*
 * Each tick turns the joystick's deflection into a heading and a ground velocity, then applies
 * them to the character's root through its rigidbody or its transform. The ragdoll switch flips
 * the bodies in the same tree and stops the tick early, so walking no longer writes velocities
 * over the physics.
 */
#include "platform/kits/character/CharacterController.h"

#include <cmath>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

Ref<CharacterController> CharacterController::shared_;

const bool CharacterController::registered_ = registerClass<CharacterController>("CharacterController", [](auto& c) {
    c.field("character", &CharacterController::character_);
    c.field("joystick", &CharacterController::joystick_);
    c.field("view", &CharacterController::view_);
    c.field("moveSpeed", &CharacterController::moveSpeed_);
    c.field("speedParameter", &CharacterController::speedParameter_);
    c.op("setRagdoll", &CharacterController::setRagdoll);
});

void CharacterController::onCreated() { shared_ = this; }

// Resolved on each call, so a root that is unset or already gone falls back to the controller's
// own object.
SceneObject& CharacterController::character() const {
    SceneObject* root = character_.get();
    return root ? *root : object();
}

void CharacterController::setRagdoll(bool ragdoll) {
    ragdoll_ = ragdoll;
    SceneObject& root = character();
    // Ragdolls are switched rarely (a death); the lists are not worth keeping.
    std::vector<Rigidbody*> bodies;
    root.getComponentsInChildren<Rigidbody>(bodies, true);
    for (Rigidbody* body : bodies) body->setKinematic(!ragdoll);
    if (!ragdoll) return;
    std::vector<Collider*> colliders;
    root.getComponentsInChildren<Collider>(colliders, true);
    for (Collider* collider : colliders) collider->setEnabled(true);
}

void CharacterController::onTick() {
    OnScreenJoystick* stick = joystick_.get();
    // Returning here also leaves the animator's speed parameter at its last value.
    if (ragdoll_ || !stick) return;
    const float dt = engine().time().deltaTime();
    // A time scale of 0 ends the tick here, so turning, velocity and animator stay untouched while
    // game time stands still.
    if (dt <= 0) return;

    const float h = stick->horizontal();
    const float v = stick->vertical();
    float amount = std::sqrt(h * h + v * v);
    // Two keys held together give (1, 1), length 1.41; the cap keeps diagonals no faster than
    // straight walking.
    if (amount > 1.0f) amount = 1.0f;

    SceneObject& root = character();
    Transform& t = root.transform();
    Rigidbody* body = root.getComponent<Rigidbody>();
    const bool physical = body && body->isActiveAndEnabled() && !body->isKinematic();

    Vec3 way{};
    if (amount > 0) {
        const float viewYaw = view_ ? view_->transform().eulerAngles().y : 0.0f;
        way = Quat::euler(0, viewYaw, 0) * Vec3{h, 0, v};
        // The length comes from the capped amount alone: a stick at (0.3, 0.4) gives 0.5, so 2
        // metres per second at speed 4.
        way = way.normalized() * (amount * moveSpeed_);
        // Taking x before z measures yaw from +z: a way along +x gives 90 degrees.
        t.setRotation(Quat::euler(0, std::atan2(way.x, way.z) * kRadToDeg, 0));
    }
    // Written even with the stick at rest, since the zero way is what stops the body from coasting
    // on.
    if (physical) {
        const Vec3 current = body->velocity();
        body->setVelocity({way.x, current.y, way.z});
    } else if (amount > 0) {
        t.setPosition(t.position() + way * dt);
    }
    if (!speedParameter_.empty())
        if (Animator* animator = root.getComponent<Animator>()) animator->setFloat(speedParameter_, amount);
}

}  // namespace cb
