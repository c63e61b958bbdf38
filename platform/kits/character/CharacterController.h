#pragma once
// "CharacterController": the character-control package's controller of one character. It walks
// the character from the on-screen joystick and switches it to a ragdoll. The controller created
// last in the scene is the package's shared controller (`shared`).
//
// - Fields: "character" (the root of the character's bodies and colliders; empty means its own
//   object), "joystick" (the OnScreenJoystick that steers it; empty: it does not walk),
//   "view" (whose yaw turns the stick's "up" into a direction on the ground, a camera say;
//   empty: world axes, up is +z), "moveSpeed" (metres per second at full deflection, default 4),
//   "speedParameter" (a float parameter of the character's Animator set to the share of full
//   speed; empty: none).
// - shared(): the controller created most recently (created = its object first active in the
//   hierarchy); empty once that one is gone, never an older one.
// - setRagdoll(true): every Rigidbody in the character's tree (its root and everything below,
//   inactive objects included) non-kinematic and every Collider in it enabled; walking stops.
//   setRagdoll(false): every Rigidbody in the tree kinematic again (the animation carries the
//   limbs); colliders are left as they are.
// - Walking: each frame the character faces and moves where the stick points. With a
//   non-kinematic Rigidbody on the character's root, the body's horizontal velocity is set (its
//   fall is kept); otherwise the root is moved by its transform.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/OnScreenJoystick.h"

namespace cb {

class Animator;
class Rigidbody;

class CharacterController : public Component {
public:
    static CharacterController* shared() { return shared_.get(); }

    void setRagdoll(bool ragdoll);
    bool ragdoll() const { return ragdoll_; }

    SceneObject& character() const;
    void setCharacter(SceneObject* root) { character_ = root; }
    void setJoystick(OnScreenJoystick* joystick) { joystick_ = joystick; }
    float moveSpeed() const { return moveSpeed_; }
    void setMoveSpeed(float metresPerSecond) { moveSpeed_ = metresPerSecond; }

    void onCreated() override;
    void onTick() override;

private:
    Ref<SceneObject> character_;
    Ref<OnScreenJoystick> joystick_;
    Ref<SceneObject> view_;
    float moveSpeed_ = 4.0f;
    std::string speedParameter_;

    bool ragdoll_ = false;
    static Ref<CharacterController> shared_;
    static const bool registered_;
};

}  // namespace cb
