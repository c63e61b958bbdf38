#pragma once
// One weapon the player can hold: a gun that fires a ray from the view camera, or a melee
// weapon (knife, bat) that strikes a short ray after a swing delay. Registered as
// "FirstPersonWeapon"; listed in the player's "weapons".
//
// Fields: "damage" (hit points per hit, default 25), "range" (metres, default 100; give a melee
// weapon about 2), "fireInterval" (seconds between shots or swings, game time, default 0.2),
// "ammo" (rounds left; below 0 never runs out, default -1), "melee" (default false),
// "meleeSwingDelay" (seconds from the start of a swing to the strike, default 0), "carried"
// (default false: given by a pickup), "muzzleFlash" (a renderer shown for "flashTime" seconds
// after each shot, optional), "fireClip" (played at the camera, optional), "impactForce" (an
// impulse in N·s along the shot on a loose body it hits, default 0).
//
// What a hit does, in this order, for the collider the ray meets first (triggers are seen
// through, and so is the player's own capsule):
// 1. FirstPersonHooks::weaponHit with the collider's object and the hit: damage, the shot's
//    direction (unit), the view camera's position, this weapon's transform as attacker,
//    isPlayer true, isExplosion false, no hit body, body force 0;
// 2. the kit's NpcDamage on that same object, if it carries one, with the same hit;
// 3. the impact impulse on a dynamic body.
//
// Swinging: meleeActive() is true from the start of a swing until fireInterval has passed (or
// the weapon is put away); meleeSwingDelay() reports the field. Guns are never active.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/kits/fps/DamageHit.h"

namespace cb {

class FirstPersonPlayer;
class Renderer;
class SceneObject;

class FirstPersonWeapon : public Component {
public:
    // Fires (or swings) from the player's view camera; false when it could not (cooling down,
    // no ammunition, no camera, not carried).
    bool fire(FirstPersonPlayer& player);

    float damage() const { return damage_; }
    void setDamage(float damage) { damage_ = damage; }
    float range() const { return range_; }
    void setRange(float metres) { range_ = metres; }
    float fireInterval() const { return fireInterval_; }
    void setFireInterval(float seconds) { fireInterval_ = seconds; }
    int ammo() const { return ammo_; }
    void setAmmo(int rounds) { ammo_ = rounds; }
    bool melee() const { return melee_; }
    void setMelee(bool melee) { melee_ = melee; }
    float meleeSwingDelay() const { return meleeSwingDelay_; }
    void setMeleeSwingDelay(float seconds) { meleeSwingDelay_ = seconds; }
    bool meleeActive() const { return meleeActive_; }
    bool carried() const { return carried_; }
    void setCarried(bool carried) { carried_ = carried; }
    Renderer* muzzleFlash() const;
    // How many shots and swings it has made.
    int shotsFired() const { return shots_; }

    void onDisabled() override;

private:
    // The ray from the camera; strikes what it meets first.
    void strike(FirstPersonPlayer& player);
    Routine swing(Ref<FirstPersonPlayer> player);
    void hideFlash();

    float damage_ = 25.0f;
    float range_ = 100.0f;
    float fireInterval_ = 0.2f;
    int ammo_ = -1;
    bool melee_ = false;
    float meleeSwingDelay_ = 0.0f;
    bool carried_ = false;
    Ref<Renderer> muzzleFlash_;
    float flashTime_ = 0.05f;
    ResourceRef fireClip_;
    float impactForce_ = 0.0f;

    double readyAt_ = 0;  // game time of the next allowed shot
    bool meleeActive_ = false;
    int shots_ = 0;
    static const bool registered_;
};

}  // namespace cb
