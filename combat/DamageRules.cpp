/*
 * Works out what one hit does to a character's hit points and to its choice of enemy. applyHit
 * first lets the brain turn on whoever struck, then takes off the damage and tells the caller
 * whether the hit counted. No state is kept here: the hit points belong to the caller and change
 * through the reference, and the brain may be null.
 */
#include "combat/DamageRules.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWeapon.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/physics/CapsuleCollider.h"

namespace cb::combat {

namespace {

FirstPersonPlayer* playerOf(NpcBrain* brain) {
    SceneObject* player = brain ? brain->playerObject() : nullptr;
    if (FirstPersonPlayer* p = player ? player->getComponent<FirstPersonPlayer>() : nullptr) return p;
    return FirstPersonPlayer::current();
}

// Climbs from the attacker through its parents, so a hit credited to a child object still finds
// the character it belongs to.
NpcBrain* brainOf(Transform* attacker) {
    for (SceneObject* o = attacker ? &attacker->owner() : nullptr; o; o = o->parent())
        if (NpcBrain* b = o->getComponent<NpcBrain>()) return b;
    return nullptr;
}

}  // namespace

void slowMotion(Engine& engine, NpcBrain* brain, float seconds) {
    (void)engine;
    if (FirstPersonPlayer* player = playerOf(brain)) player->startSlowMotion(seconds);
}

bool applyHit(Engine& engine, float& hitPoints, float initialHitPoints, NpcBrain* brain, const DamageHit& hit,
              const DamageSettings& settings) {
    if (hitPoints <= 0) return false;
    // Measured before this hit is taken off: a character at 100 of 100 struck for 60 is judged at
    // 1.0, and at 0.4 only on the next hit.
    const float ratio = initialHitPoints != 0 ? hitPoints / initialHitPoints : 0.0f;
    if (brain && !brain->damaged() && !brain->huntingPlayer() && ratio < kTurnOnAttackerBelow && hit.attacker &&
        !hit.isExplosion) {
        if (hit.isPlayer) {
            if (!brain->ignoreFriendlyFire()) {
                SceneObject* player = brain->playerObject();
                brain->setTarget(player);
                const CapsuleCollider* capsule = brain->playerCapsule();
                brain->setTargetEyeHeight(0.25f * (capsule ? capsule->height() : 0.0f));
                brain->setPlayerAttacked(true);
                brain->setTargetBrain(nullptr);
                brain->setDamaged(true);
            }
        } else if (NpcBrain* enemy = brainOf(hit.attacker); enemy && enemy->factionNumber() != brain->factionNumber()) {
            brain->setTarget(&hit.attacker->owner());
            brain->setTargetBrain(enemy);
            brain->setTargetEyeHeight(enemy->eyeHeight());
            brain->setDamaged(true);
        }
    }
    // Decided on the plain damage, so the backstab factor applies only to hits that would not kill
    // by themselves. The enlarged damage can still take the hit points below 0, which callers must
    // treat as death too.
    if (hitPoints - hit.damage > 0) {
        const FirstPersonPlayer* player = playerOf(brain);
        const FirstPersonWeapon* weapon = player ? player->currentWeapon() : nullptr;
        const bool swinging = weapon && (weapon->meleeSwingDelay() > 0 || weapon->meleeActive());
        if (brain && brain->playerIsBehind() && swinging) {
            hitPoints -= kBackstabFactor * hit.damage;
            if (settings.sloMoBackstab) slowMotion(engine, brain, settings.sloMoBackstabTime);
        } else {
            hitPoints -= hit.damage;
        }
    } else {
        hitPoints = 0;
    }
    if (brain) brain->setAttackedTime(engine.time().time());
    Log::debug("hit points now ", hitPoints);
    return true;
}

}  // namespace cb::combat
