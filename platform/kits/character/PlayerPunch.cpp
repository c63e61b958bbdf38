/*
 * Runs a punch as a short timed state: punch() moves the fist out and enables its collider, onTick
 * counts strikeLeft_ and cooldownLeft_ down, and pullBack() returns the fist and disables the
 * collider. The rest position is captured once, in onStarted or at the first punch, because the
 * strike position is an offset from it and the way back needs it.
 */
#include "platform/kits/character/PlayerPunch.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace cb {

const bool PlayerPunch::registered_ = registerClass<PlayerPunch>("PlayerPunch", [](auto& c) {
    c.field("fist", &PlayerPunch::fist_);
    c.field("reach", &PlayerPunch::reach_);
    c.field("strikeSeconds", &PlayerPunch::strikeSeconds_);
    c.field("cooldown", &PlayerPunch::cooldown_);
    c.op("Punch", &PlayerPunch::punchOp);
});

Collider* PlayerPunch::fistCollider() const {
    SceneObject* fist = fist_.get();
    return fist ? fist->getComponent<Collider>() : nullptr;
}

void PlayerPunch::onStarted() {
    if (SceneObject* fist = fist_.get()) {
        rest_ = fist->transform().localPosition();
        restKnown_ = true;
    }
    // At rest the fist touches nothing; it was live until now, so it can be kept off the owner.
    if (Collider* collider = fistCollider()) {
        keepOffOwner(*collider);
        collider->setEnabled(false);
    }
}

void PlayerPunch::keepOffOwner(Collider& fist) {
    // A fist collider with a null world id is left for a later call. punch() calls again after
    // enabling the collider, and keptOff_ stays false until one full pass has been made.
    if (keptOff_ || fist.worldId().isNull()) return;
    PhysicsSystem& physics = PhysicsSystem::of(engine());
    for (const auto& component : object().components()) {
        auto* own = dynamic_cast<Collider*>(component.get());
        if (!own || own == &fist || own->worldId().isNull()) continue;
        physics.ignoreCollision(fist, *own);
    }
    keptOff_ = true;
}

bool PlayerPunch::ready() const { return enabled() && cooldownLeft_ <= 0.0f && fistCollider() != nullptr; }

float PlayerPunch::reachAhead() const {
    const SceneObject* fist = fist_.get();
    // Before the rest position is captured no punch has moved the fist, so its present local
    // position serves instead; without a fist the result is reach_ alone.
    const Vec3 rest = restKnown_ ? rest_ : (fist ? fist->transform().localPosition() : Vec3{});
    return rest.z + reach_;
}

bool PlayerPunch::punch() {
    Collider* collider = fistCollider();
    if (!collider) {
        if (!warned_) Log::warning("PlayerPunch on ", object().path(), ": no fist with a collider to punch with");
        warned_ = true;
        return false;
    }
    if (!enabled() || cooldownLeft_ > 0.0f) return false;
    SceneObject& fist = collider->object();
    // Must come before the move below, or the stretched position would be stored as the rest
    // position.
    if (!restKnown_) {
        rest_ = fist.transform().localPosition();
        restKnown_ = true;
    }
    fist.transform().setLocalPosition(rest_ + Vec3{0.0f, 0.0f, reach_});
    collider->setEnabled(true);
    keepOffOwner(*collider);
    strikeLeft_ = std::max(strikeSeconds_, 0.0f);
    // The cooldown lasts at least as long as the strike, so a new punch can't start while the fist
    // is out: a cooldown of 0.1 with a strike of 0.15 waits 0.15.
    cooldownLeft_ = std::max(cooldown_, strikeLeft_);
    ++punches_;
    return true;
}

void PlayerPunch::pullBack() {
    strikeLeft_ = 0.0f;
    Collider* collider = fistCollider();
    if (!collider) return;
    if (restKnown_) collider->object().transform().setLocalPosition(rest_);
    collider->setEnabled(false);
}

void PlayerPunch::onTick() {
    const float dt = engine().time().deltaTime();
    if (dt > 0.0f) {
        // The timers run before the key is read, so a punch can be thrown on the very tick the
        // cooldown ends, and a new strike doesn't lose this tick's dt.
        cooldownLeft_ = std::max(cooldownLeft_ - dt, 0.0f);
        if (strikeLeft_ > 0.0f) {
            strikeLeft_ -= dt;
            if (strikeLeft_ <= 0.0f) pullBack();
        }
    }
    if (engine().input().keyDown(kPunchKey)) punch();
}

void PlayerPunch::onDisabled() {
    // Ticks drive the way back, so a strike cut off by disabling has to be ended here. The
    // cooldown left over is kept.
    if (striking()) pullBack();
}

}  // namespace cb
