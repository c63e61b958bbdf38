#pragma once
// A rigid body attached to one collider.
//
// - mass in kilograms, must be positive (also for kinematic bodies, so that switching back works).
// - A kinematic body follows the poses pushed with setPose and is not moved by forces or gravity;
//   dynamic bodies it touches are pushed at the speed it moved.
// - canSleep false keeps the body simulated when it comes to rest (a player's body, say).

namespace cb {

struct BodyDef {
    float mass = 1.0f;
    bool kinematic = false;
    bool useGravity = true;
    bool canSleep = true;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
};

}  // namespace cb
