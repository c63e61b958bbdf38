/*
 * Carries one hit on an NPC from the shared damage rules through to its death. The reduced hit
 * points are stored and the hit recorded before the death is judged. A ragdoll takes its push from
 * the hit; without one, only non-police get the plain death.
 */
#include "combat/NpcDamageRules.h"

#include "combat/DamageRules.h"
#include "combat/HealthManager_AA.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/NpcDamage.h"

namespace cb::combat {

void npcDamageRules(NpcDamage& npc, const DamageHit& hit) {
    Engine& engine = npc.engine();
    float hitPoints = npc.hitPoints();
    if (!applyHit(engine, hitPoints, npc.initialHitPoints(), npc.brain(), hit,
                  {npc.sloMoBackstab(), npc.sloMoBackstabTime()}))
        return;
    npc.setHitPoints(hitPoints);
    npc.recordHit(hit);
    if (hitPoints > 0) return;
    const bool police = npc.myPolice();
    if (police) {
        if (HealthManager_AA* health = npc.getComponent<HealthManager_AA>()) health->Die();
        else Log::warning(npc.object().path(), ": a police NpcDamage without a HealthManager_AA to play its death");
        npc.reportKill();
    } else {
        npc.reportKill();
        if (SceneObject* marker = npc.object().child(1)) marker->setActive(false);
    }
    // The draw comes first in the test, so every death uses one up, whoever dealt the hit.
    if (npc.sloMoDeathChance() >= static_cast<float>(engine.random().value()) && hit.isPlayer)
        slowMotion(engine, npc.brain(), npc.sloMoDeathTime());
    if (npc.bodies().size() > 1) {
        if (!npc.ragdollActive()) npc.ragdollDie(hit.hitBody, hit.bodyForce);
    } else if (!police) {
        // Police are left out because their death belongs to HealthManager_AA::Die above.
        npc.die();
    }
}

}  // namespace cb::combat
