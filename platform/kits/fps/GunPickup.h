#pragma once
// A weapon lying in the world, taken when the player walks into it. Registered as "GunPickup";
// its object carries a trigger collider.
//
// - Fields: "weaponIndex" (which of the player's weapons it gives, default 0), "ammo" (rounds
//   added to a weapon that counts them, default 0), "pickupClip" (played where it lay, optional).
// - When a collider whose object is tagged "Player" enters the trigger, and the pickup is enabled
//   and not yet taken: the player (the FirstPersonPlayer on that object or above it) carries and
//   selects the weapon, the clip plays, then FirstPersonHooks::weaponPickedUp is called, and the
//   pickup's object is made inactive and destroyed at the end of the frame.
// - Refused, with one line naming the pickup, and left in place: no FirstPersonPlayer on the
//   collider's object or above it, or a weaponIndex the player's list does not hold. A dead
//   player takes nothing.
// - startDestroyTimer(seconds): removes the pickup after that many seconds of game time unless
//   it is taken first (a gun dropped by a dead NPC that should not lie there for ever).

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Collider;

class GunPickup : public Component {
public:
    int weaponIndex() const { return weaponIndex_; }
    void setWeaponIndex(int index) { weaponIndex_ = index; }
    int ammo() const { return ammo_; }
    void setAmmo(int rounds) { ammo_ = rounds; }
    bool taken() const { return taken_; }

    void startDestroyTimer(float seconds);

    void onTriggerEnter(Collider& other) override;

private:
    Routine destroyAfter(double seconds);
    void destroyTimerOp(float seconds) { startDestroyTimer(seconds); }

    int weaponIndex_ = 0;
    int ammo_ = 0;
    ResourceRef pickupClip_;
    bool taken_ = false;
    static const bool registered_;
};

}  // namespace cb
