/*
 * Fires an NPC's shots at a limited rate and settles each by a random draw instead of a ray. The
 * caller must check range and sight first, since attack does not. A hit goes to the target's
 * player component or, failing that, to its NpcDamage.
 */
#include "platform/kits/fps/NpcShooter.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/kits/fps/DamageHit.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/fps/SoundAtPoint.h"
#include "platform/render/Renderer.h"

namespace cb {

const bool NpcShooter::registered_ = registerClass<NpcShooter>("NpcShooter", [](auto& c) {
    c.field("damage", &NpcShooter::damage_);
    c.field("fireInterval", &NpcShooter::fireInterval_);
    c.field("accuracy", &NpcShooter::accuracy_);
    c.field("muzzleFlash", &NpcShooter::muzzleFlash_);
    c.field("flashTime", &NpcShooter::flashTime_);
    c.field("fireClip", &NpcShooter::fireClip_);
    c.op("hideMuzzleFlash", &NpcShooter::hideMuzzleFlash);
});

Renderer* NpcShooter::muzzleFlash() const { return muzzleFlash_.get(); }

void NpcShooter::hideMuzzleFlash() {
    if (Renderer* flash = muzzleFlash_.get()) flash->setEnabled(false);
}

void NpcShooter::onDisabled() { hideMuzzleFlash(); }

bool NpcShooter::attack(SceneObject& target, Vec3 from, Vec3 aim) {
    if (!isActiveAndEnabled()) return false;
    const double now = engine().time().time();
    if (now < readyAt_) return false;
    // With an interval of 0.5, a shot at 10.0 s makes calls before 10.5 s return false.
    readyAt_ = now + std::max(0.0f, fireInterval_);
    ++shots_;
    SoundAtPoint::play(engine(), fireClip_, from);
    if (Renderer* flash = muzzleFlash_.get()) {
        flash->setEnabled(true);
        // The weak reference lets the timer do nothing if the shooter is destroyed before the
        // flash ends.
        invoke(std::max(0.0f, flashTime_), [self = Ref<NpcShooter>(this)] {
            if (self) self->hideMuzzleFlash();
        });
    }
    // With accuracy 0.7 a draw of 0.3 hits and 0.8 misses. A miss still returns true because the
    // shot was fired.
    if (engine().random().value() >= static_cast<double>(accuracy_)) return true;  // a miss

    if (FirstPersonPlayer* player = target.getComponent<FirstPersonPlayer>()) {
        ++hits_;
        player->applyDamage(damage_, &transform(), false);
    } else if (NpcDamage* npc = target.getComponent<NpcDamage>()) {
        ++hits_;
        DamageHit hit;
        hit.damage = damage_;
        // Normalized so that distance does not scale the ragdoll push.
        hit.attackDir = (aim - from).normalized();
        hit.attackerPos = from;
        hit.attacker = &transform();
        npc->applyDamage(hit);
    }
    return true;
}

}  // namespace cb
