/*
 * Fires a ray from the player's camera and passes what it meets to the hook, the NPC damage and
 * the physics body. A gun strikes inside fire(); a melee weapon starts swing(), which strikes
 * after its delay and then holds meleeActive_ until the interval is over. readyAt_ and
 * meleeActive_ together decide when the next attack may start. Both paths end in strike(), which
 * reads the camera again, so a swing hits where the player looks at that moment.
 */
#include "platform/kits/fps/FirstPersonWeapon.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/fps/SoundAtPoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace cb {

const bool FirstPersonWeapon::registered_ = registerClass<FirstPersonWeapon>("FirstPersonWeapon", [](auto& c) {
    c.field("damage", &FirstPersonWeapon::damage_);
    c.field("range", &FirstPersonWeapon::range_);
    c.field("fireInterval", &FirstPersonWeapon::fireInterval_);
    c.field("ammo", &FirstPersonWeapon::ammo_);
    c.field("melee", &FirstPersonWeapon::melee_);
    c.field("meleeSwingDelay", &FirstPersonWeapon::meleeSwingDelay_);
    c.field("carried", &FirstPersonWeapon::carried_);
    c.field("muzzleFlash", &FirstPersonWeapon::muzzleFlash_);
    c.field("flashTime", &FirstPersonWeapon::flashTime_);
    c.field("fireClip", &FirstPersonWeapon::fireClip_);
    c.field("impactForce", &FirstPersonWeapon::impactForce_);
});

Renderer* FirstPersonWeapon::muzzleFlash() const { return muzzleFlash_.get(); }

// The refusals come first and change nothing, so a failed call costs no round and no waiting time.
// After them a shot counts as fired even if strike() meets nothing.
bool FirstPersonWeapon::fire(FirstPersonPlayer& player) {
    if (!carried_) {
        Log::debug("FirstPersonWeapon ", object().path(), ": not carried");
        return false;
    }
    Camera* camera = player.viewCamera();
    if (!camera) {
        Log::warning("FirstPersonWeapon ", object().path(), ": the player has no view camera; nothing fired");
        return false;
    }
    const double now = engine().time().time();
    if (now < readyAt_ || meleeActive_) return false;
    if (ammo_ == 0) {
        Log::debug("FirstPersonWeapon ", object().path(), ": out of ammunition");
        return false;
    }
    // A negative count skips this and so never runs out: -1 stays -1, while 1 becomes 0 and the
    // next shot is refused.
    if (ammo_ > 0) --ammo_;
    readyAt_ = now + std::max(0.0f, fireInterval_);
    ++shots_;
    SoundAtPoint::play(engine(), fireClip_, camera->transform().position());

    if (melee_) {
        meleeActive_ = true;
        startRoutine(swing(Ref<FirstPersonPlayer>(&player)));
        return true;
    }
    if (Renderer* flash = muzzleFlash_.get()) {
        flash->setEnabled(true);
        invoke(std::max(0.0f, flashTime_), [self = Ref<FirstPersonWeapon>(this)] {
            if (self) self->hideFlash();
        });
    }
    strike(player);
    return true;
}

// The player is held by handle because it may be destroyed or die during the wait; then nothing is
// struck, but the rest of the interval still runs. With a fireInterval of 0.5 and a delay of 0.2,
// the strike comes at 0.2 and meleeActive_ falls 0.3 seconds later.
Routine FirstPersonWeapon::swing(Ref<FirstPersonPlayer> player) {
    if (meleeSwingDelay_ > 0.0f) co_await waitSeconds(meleeSwingDelay_);
    if (FirstPersonPlayer* p = player.get(); p && !p->dead()) strike(*p);
    const float rest = fireInterval_ - std::max(0.0f, meleeSwingDelay_);
    if (rest > 0.0f) co_await waitSeconds(rest);
    meleeActive_ = false;
}

void FirstPersonWeapon::hideFlash() {
    if (Renderer* flash = muzzleFlash_.get()) flash->setEnabled(false);
}

void FirstPersonWeapon::strike(FirstPersonPlayer& player) {
    Camera* camera = player.viewCamera();
    if (!camera) return;
    const Vec3 origin = camera->transform().position();
    const Vec3 direction = camera->transform().forward().normalized();
    if (range_ <= 0.0f || direction.lengthSquared() == 0.0f) return;
    const std::optional<RaycastHit> hit = PhysicsSystem::of(engine()).raycast(origin, direction, range_);
    if (!hit || !hit->collider) return;

    // Every receiver is looked up before the first is called: a receiver may switch things off.
    Ref<SceneObject> struck(&hit->collider->object());
    Ref<NpcDamage> npc(struck->getComponent<NpcDamage>());
    Ref<Rigidbody> body(hit->collider->attachedRigidbody());

    DamageHit damage;
    damage.damage = damage_;
    damage.attackDir = direction;
    damage.attackerPos = origin;
    damage.attacker = &transform();
    damage.isPlayer = true;
    damage.isExplosion = false;
    damage.hitBody = nullptr;
    damage.bodyForce = 0.0f;

    if (const auto& hook = FirstPersonHooks::of(engine()).weaponHit; hook && struck) hook(*struck.get(), damage);
    if (NpcDamage* n = npc.get()) n->applyDamage(damage);
    if (Rigidbody* b = body.get(); b && impactForce_ > 0.0f && !b->isKinematic())
        b->addImpulse(direction * impactForce_);
}

// A stopped swing never reaches its own last line, so meleeActive_ is cleared here, or the weapon
// would refuse to fire for good. readyAt_ is kept, so switching away and back does not skip the
// cooldown.
void FirstPersonWeapon::onDisabled() {
    stopAllRoutines();
    meleeActive_ = false;
    hideFlash();
}

}  // namespace cb
