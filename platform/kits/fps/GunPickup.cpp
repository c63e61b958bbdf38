/*
 * Hands a weapon to the player that touches the trigger and then removes its own object, or
 * removes it after a set time if nobody does. taken_ links the two paths: the touch sets it, and
 * both check it before acting. The timer runs as a routine of this component, so it is only
 * started while the pickup is active.
 */
#include "platform/kits/fps/GunPickup.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWeapon.h"
#include "platform/kits/fps/SoundAtPoint.h"
#include "platform/physics/Collider.h"

namespace cb {

const bool GunPickup::registered_ = registerClass<GunPickup>("GunPickup", [](auto& c) {
    c.field("weaponIndex", &GunPickup::weaponIndex_);
    c.field("ammo", &GunPickup::ammo_);
    c.field("pickupClip", &GunPickup::pickupClip_);
    c.op("startDestroyTimer", &GunPickup::destroyTimerOp);
});

void GunPickup::onTriggerEnter(Collider& other) {
    if (taken_ || !isActiveAndEnabled()) return;
    SceneObject& toucher = other.object();
    if (!toucher.compareTag("Player")) return;
    FirstPersonPlayer* player = toucher.getComponentInParent<FirstPersonPlayer>();
    if (!player) {
        Log::warning("GunPickup ", object().path(), ": ", toucher.path(),
                     " is tagged Player but has no FirstPersonPlayer");
        return;
    }
    if (player->dead()) return;
    if (weaponIndex_ < 0 || static_cast<std::size_t>(weaponIndex_) >= player->weapons().size()) {
        Log::warning("GunPickup ", object().path(), ": the player has no weapon ", weaponIndex_, " to take");
        return;
    }
    if (!player->giveWeapon(weaponIndex_, ammo_)) return;
    // Set before the hook and the removal, because a second collider of the player may enter while
    // the object still exists and would otherwise be given the ammunition again.
    taken_ = true;
    SoundAtPoint::play(engine(), pickupClip_, transform().position());
    if (const auto& hook = FirstPersonHooks::of(engine()).weaponPickedUp) hook(*this, *player);
    object().setActive(false);
    object().destroy();
}

void GunPickup::startDestroyTimer(float seconds) {
    if (!isActiveAndEnabled()) {
        Log::warning("GunPickup ", object().path(), ": a destroy timer on an inactive pickup is not started");
        return;
    }
    startRoutine(destroyAfter(seconds));
}

// Timers are not merged: two of 5 and 10 seconds both run, and the first to end removes the
// pickup.
Routine GunPickup::destroyAfter(double seconds) {
    co_await waitSeconds(seconds);
    if (!taken_) object().destroy();
}

}  // namespace cb
