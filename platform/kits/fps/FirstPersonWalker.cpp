/*
 * Turns keys, stick and script input into one capsule step per tick and copies the result to the
 * object. onTick() first asks ready(), which builds the mover once its parts are present, so code
 * outside the tick has to check the mover for null. Between ticks the mover holds the walked
 * position, and placedAt_ records what was last copied to the transform, which is how a move made
 * from elsewhere is noticed.
 */
#include "platform/kits/fps/FirstPersonWalker.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

const bool FirstPersonWalker::registered_ = registerClass<FirstPersonWalker>("FirstPersonWalker", [](auto& c) {
    c.field("walkSpeed", &FirstPersonWalker::walkSpeed_);
    c.field("turnSpeed", &FirstPersonWalker::turnSpeed_);
    c.field("lookSpeed", &FirstPersonWalker::lookSpeed_);
    c.field("lookLimit", &FirstPersonWalker::lookLimit_);
    c.field("jumpSpeed", &FirstPersonWalker::jumpSpeed_);
    c.field("view", &FirstPersonWalker::view_);
    c.field("joystick", &FirstPersonWalker::joystick_);
    c.op("jump", &FirstPersonWalker::jumpOp);
});

namespace {
float axis(float value) { return std::clamp(value, -1.0f, 1.0f); }
float keyAxis(const Input& in, KeyCode plus, KeyCode minus) {
    return (in.key(plus) ? 1.0f : 0.0f) - (in.key(minus) ? 1.0f : 0.0f);
}
}  // namespace

// Defined here, where CharacterMover is complete, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
FirstPersonWalker::FirstPersonWalker() = default;
FirstPersonWalker::~FirstPersonWalker() = default;

// The values stay in force until the next call or until the walker is disabled; a tick does not
// clear them.
void FirstPersonWalker::setMoveInput(float x, float y) { moveInput_ = {axis(x), 0.0f, axis(y)}; }
void FirstPersonWalker::setTurnInput(float turn) { turnInput_ = axis(turn); }
void FirstPersonWalker::jump() { jumpWanted_ = true; }
void FirstPersonWalker::setJoystick(OnScreenJoystick* stick) { joystick_ = stick; }
OnScreenJoystick* FirstPersonWalker::joystick() const { return joystick_.get(); }

CapsuleCollider* FirstPersonWalker::capsule() const { return getComponent<CapsuleCollider>(); }

float FirstPersonWalker::capsuleHeight() const {
    const CapsuleCollider* c = capsule();
    return c ? c->height() : 0.0f;
}

bool FirstPersonWalker::grounded() const { return mover_ && mover_->isGrounded(); }

// The player has two shapes, the component capsule and the mover's, so the pair is set for both.
// The second needs a live mover and a collider that already has a world id.
void FirstPersonWalker::ignoreCollisionWith(Collider& other) {
    CapsuleCollider* own = capsule();
    if (!own) {
        Log::warning("FirstPersonWalker ", object().path(), ": no capsule to keep ", other.object().path(),
                     " away from");
        return;
    }
    PhysicsSystem& physics = PhysicsSystem::of(engine());
    physics.ignoreCollision(*own, other);
    if (mover_ && mover_->isValid() && !other.worldId().isNull())
        physics.world().setIgnoreCollision(mover_->collider(), other.worldId());
}

bool FirstPersonWalker::ready() {
    CapsuleCollider* shape = capsule();
    Rigidbody* body = getComponent<Rigidbody>();
    if (!shape || !body) {
        if (!warned_)
            Log::warning("FirstPersonWalker ", object().path(),
                         ": needs a CapsuleCollider and a Rigidbody on its object; ", "the player stands still");
        warned_ = true;
        return false;
    }
    if (!shape->trigger()) shape->setTrigger(true);
    if (!body->isKinematic()) body->setKinematic(true);
    if (!mover_) {
        CharacterMover::Settings settings;
        settings.centre = shape->center();
        settings.radius = shape->radius();
        settings.height = shape->height();
        mover_ = std::make_unique<CharacterMover>(PhysicsSystem::of(engine()).world(), object().path(),
                                                  transform().position(), settings);
        // Matches the new mover's position, so the first tick does not take the start for a
        // teleport.
        placedAt_ = transform().position();
    }
    if (!mover_->isValid()) {
        if (!warned_)
            Log::warning("FirstPersonWalker ", object().path(), ": its capsule cannot walk; the player stands still");
        warned_ = true;
        return false;
    }
    warned_ = false;
    return true;
}

void FirstPersonWalker::onEnabled() {
    if (!mover_ || !mover_->isValid()) return;
    PhysicsSystem::of(engine()).world().setEnabled(mover_->collider(), true);
    mover_->setPosition(transform().position());
    placedAt_ = transform().position();
}

void FirstPersonWalker::onDisabled() {
    if (mover_ && mover_->isValid()) PhysicsSystem::of(engine()).world().setEnabled(mover_->collider(), false);
    // Input left over from before would otherwise move or launch the player on the first tick
    // after re-enabling.
    moveInput_ = {};
    turnInput_ = 0.0f;
    jumpWanted_ = false;
}

void FirstPersonWalker::onDestroyed() { mover_.reset(); }

void FirstPersonWalker::onTick() {
    if (!ready()) return;
    const float dt = engine().time().deltaTime();
    // With no time passing the tick ends before any input is used, so a jump asked for during a
    // pause is still waiting afterwards.
    if (dt <= 0.0f) return;
    const Input& in = engine().input();
    Transform& t = transform();
    // More than a millimetre off means the object was moved from elsewhere; without this the
    // mover's old position would overwrite that move at the end of the tick.
    if (distance(t.position(), placedAt_) > 1e-3f) mover_->setPosition(t.position());

    const float turn = axis(turnInput_ + keyAxis(in, KeyCode::Right, KeyCode::Left));
    if (turn != 0.0f) t.rotate({0.0f, turn * turnSpeed_ * dt, 0.0f});
    if (SceneObject* view = view_.get()) {
        pitch_ =
            std::clamp(pitch_ + keyAxis(in, KeyCode::Down, KeyCode::Up) * lookSpeed_ * dt, -lookLimit_, lookLimit_);
        view->transform().setLocalEulerAngles({pitch_, 0.0f, 0.0f});
    }

    const OnScreenJoystick* stick = joystick_.get();
    const float strafe =
        axis(moveInput_.x + (stick ? stick->horizontal() : 0.0f) + keyAxis(in, KeyCode::D, KeyCode::A));
    const float walk = axis(moveInput_.z + (stick ? stick->vertical() : 0.0f) + keyAxis(in, KeyCode::W, KeyCode::S));
    Vec3 forward = t.forward();
    Vec3 right = t.right();
    forward.y = 0.0f;
    right.y = 0.0f;
    Vec3 direction = forward.normalized() * walk + right.normalized() * strafe;
    // Full walk plus full strafe has length 1.41 and is cut back to 1, while a half-pushed stick
    // keeps its 0.5 and walks slowly.
    if (direction.lengthSquared() > 1.0f) direction = direction.normalized();

    if ((jumpWanted_ || in.key(KeyCode::Space)) && mover_->isGrounded()) mover_->setVerticalSpeed(jumpSpeed_);
    // Dropped even when airborne, so an early request is not saved for the landing; a held Space
    // key is read afresh and jumps again once grounded.
    jumpWanted_ = false;
    mover_->move(direction * (walkSpeed_ * dt), dt);
    t.setPosition(mover_->position());
    placedAt_ = t.position();
}

}  // namespace cb
