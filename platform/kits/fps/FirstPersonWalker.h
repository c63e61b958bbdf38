#pragma once
// The player on foot: walks, turns, looks up and down and jumps, through a CharacterMover in the
// scene's physics world. Registered as "FirstPersonWalker".
//
// Parts it needs on its object (missing ones: one warning line naming the object, then it stands
// still every frame until they are there):
// - a CapsuleCollider: the walker's capsule (centre, radius, height in metres, unit scale assumed).
//   It is the player's sensing shape for triggers and sight lines, so the walker makes it a
//   trigger; a solid capsule of the same size, owned by the mover, does the blocking and pushes
//   loose bodies. Other components meet the player through the component capsule only.
// - a Rigidbody, kinematic, so that the capsule meets static triggers (pickups, checkpoints).
//
// Input, read every tick (real devices and scripts set the same things):
// - keys "w" "s" "a" "d" walk, "left" "right" turn, "up" "down" look, "space" jumps;
// - setMoveInput(x, y) (an on-screen stick: x strafes, y walks, each -1..1), setTurnInput(-1..1),
//   jump(). Inputs add up with the keys and are held in -1..1.
// - the optional "joystick" (an OnScreenJoystick): its horizontal reading strafes and its
//   vertical one walks, read every tick and added to the rest, so a stick held forward with "w"
//   down still walks at full speed, no faster. A hidden stick reads nothing.
//
// Units: walkSpeed m/s, turnSpeed and lookSpeed degrees per second, jumpSpeed m/s upwards.
// Time: game time, so a paused game (time scale 0) holds the player where it is.
// - A script that moves the object (a level start marker) teleports the walker there.
// - The optional "view" object (the camera's) takes the pitch, held within ±lookLimit degrees.
// - A disabled walker (a dead player, say) stands still and its solid capsule is out of play.

#include <memory>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class CapsuleCollider;
class CharacterMover;
class Collider;
class OnScreenJoystick;
class Rigidbody;
class SceneObject;

class FirstPersonWalker : public Component {
public:
    FirstPersonWalker();
    ~FirstPersonWalker() override;

    void setMoveInput(float x, float y);
    void setTurnInput(float turn);
    void jump();
    void setJoystick(OnScreenJoystick* stick);
    OnScreenJoystick* joystick() const;

    // The walker's capsule, and its height in metres (0 without one).
    CapsuleCollider* capsule() const;
    float capsuleHeight() const;
    // Keeps `other` from touching or overlapping the player: the component capsule and the
    // mover's solid one. Logs one line when either is not in the physics world.
    void ignoreCollisionWith(Collider& other);

    bool grounded() const;
    float walkSpeed() const { return walkSpeed_; }
    void setWalkSpeed(float metresPerSecond) { walkSpeed_ = metresPerSecond; }
    // Degrees per second at full turn input.
    float turnSpeed() const { return turnSpeed_; }
    // Degrees per second the view pitches while "up" or "down" is held.
    float lookSpeed() const { return lookSpeed_; }
    // The mover, once the walker has gone live with its parts; null before.
    CharacterMover* mover() const { return mover_.get(); }

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onTick() override;

private:
    bool ready();
    void jumpOp() { jump(); }

    float walkSpeed_ = 4.0f;
    float turnSpeed_ = 120.0f;
    float lookSpeed_ = 90.0f;
    float lookLimit_ = 80.0f;
    float jumpSpeed_ = 4.5f;
    Ref<SceneObject> view_;
    Ref<OnScreenJoystick> joystick_;

    Vec3 moveInput_;  // x strafe, z walk
    float turnInput_ = 0.0f;
    bool jumpWanted_ = false;
    float pitch_ = 0.0f;
    Vec3 placedAt_;  // where the walker last put its object
    std::unique_ptr<CharacterMover> mover_;
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
