#pragma once
// The NPC's attack: shots at its brain's target, with a muzzle flash. Registered as "NpcShooter".
//
// Fields: "damage" (hit points per hit, default 10), "fireInterval" (game seconds between shots,
// default 1), "accuracy" (chance 0..1 that a shot hits, from the run's seeded generator, default
// 0.8), "muzzleFlash" (a renderer shown for "flashTime" seconds per shot, optional, default 0.08),
// "fireClip" (played at the NPC's eye, optional).
//
// - attack(target, from, aim) fires when the interval has passed since the last shot, and says
//   whether it did. The brain has already checked range and sight. A hit on the player calls the
//   FirstPersonPlayer's applyDamage(damage, this transform, melee false); a hit on another NPC
//   calls its NpcDamage with isPlayer false and this transform as attacker. Any other target
//   only sees the flash.
// - A disabled shooter fires nothing. hideMuzzleFlash hides the flash at once (a death).

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class Renderer;
class SceneObject;

class NpcShooter : public Component {
public:
    bool attack(SceneObject& target, Vec3 from, Vec3 aim);

    Renderer* muzzleFlash() const;
    void hideMuzzleFlash();
    float damage() const { return damage_; }
    void setDamage(float damage) { damage_ = damage; }
    float fireInterval() const { return fireInterval_; }
    void setFireInterval(float seconds) { fireInterval_ = seconds; }
    float accuracy() const { return accuracy_; }
    void setAccuracy(float chance) { accuracy_ = chance; }
    int shotsFired() const { return shots_; }
    int shotsHit() const { return hits_; }

    void onDisabled() override;

private:
    float damage_ = 10.0f;
    float fireInterval_ = 1.0f;
    float accuracy_ = 0.8f;
    Ref<Renderer> muzzleFlash_;
    float flashTime_ = 0.08f;
    ResourceRef fireClip_;

    double readyAt_ = -1;
    int shots_ = 0;
    int hits_ = 0;
    static const bool registered_;
};

}  // namespace cb
