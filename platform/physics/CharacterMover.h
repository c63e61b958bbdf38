#pragma once
// Walks an upright capsule through a PhysicsWorld: keeps it on the ground, out of walls and up
// small ledges, with its own gravity. For the player on foot and for walking characters.
//
// - The capsule is a collider of the world with a kinematic body, so triggers see it and rays hit
//   it; collider() names it. The world must outlive the mover; the mover removes its collider.
// - move() takes the displacement wanted for this call (metres, world space; its y adds to the
//   fall or jump) and the seconds it covers (gravity's share). The capsule moves at once with
//   Bullet's capsule sweeps, sliding along what blocks it; nothing waits for a step.
// - Solid colliders block it, triggers do not. It does not push dynamic bodies by itself; the
//   world's step does that through its kinematic body.
// - A disabled collider (world.setEnabled(collider(), false)) makes move() do nothing.
// - Bad settings (a non-positive radius or height) log one line naming the owner; the mover is
//   then invalid and does nothing.

#include "platform/core/Math.h"
#include "platform/physics/ColliderId.h"

#include <cstdint>
#include <memory>
#include <string_view>

class btCapsuleShape;
class btCollisionObject;

namespace cb {

class PhysicsWorld;

class CharacterMover {
public:
    struct Settings {
        Vec3 centre;  // the capsule's centre, from the owner's position
        float radius = 0.5f;
        float height = 2.0f;            // caps included
        float stepOffset = 0.3f;        // the highest ledge walked onto, and the drop it sticks to
        float maxSlopeDegrees = 45.0f;  // steeper ground is a wall
        float skinWidth = 0.02f;        // gap kept to surfaces
        float gravity = -9.81f;         // m/s² along y
        std::uint64_t userValue = 0;    // the capsule collider's user value
    };

    // What the last move touched.
    struct Contacts {
        bool below = false;
        bool sides = false;
        bool above = false;
    };

    CharacterMover(PhysicsWorld& world, std::string_view name, Vec3 position, const Settings& settings);
    CharacterMover(PhysicsWorld& world, std::string_view name, Vec3 position);
    ~CharacterMover();
    CharacterMover(const CharacterMover&) = delete;
    CharacterMover& operator=(const CharacterMover&) = delete;

    bool isValid() const;
    Contacts move(Vec3 displacement, float dt);
    void setPosition(Vec3 position);  // a teleport: the fall starts again from rest
    Vec3 position() const { return position_; }
    bool isGrounded() const { return grounded_; }
    float verticalSpeed() const { return verticalSpeed_; }
    void setVerticalSpeed(float metresPerSecond) { verticalSpeed_ = metresPerSecond; }
    ColliderId collider() const { return collider_; }
    const Settings& settings() const { return settings_; }

private:
    struct SweepHit {
        bool hit = false;
        float distance = 0.0f;  // how far the capsule may go, a skin short of the hit
        Vec3 normal;
    };

    SweepHit sweep(Vec3 from, Vec3 motion) const;
    void recover(Vec3& centre);
    void slide(Vec3& centre, Vec3 motion, Contacts& contacts) const;

    PhysicsWorld& world_;
    Settings settings_;
    ColliderId collider_;
    std::unique_ptr<btCapsuleShape> shape_;
    std::unique_ptr<btCollisionObject> probe_;
    Vec3 position_;
    float verticalSpeed_ = 0.0f;
    float minGroundNormalY_ = 0.7f;
    bool grounded_ = false;
};

}  // namespace cb
