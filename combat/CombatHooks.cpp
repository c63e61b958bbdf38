#include "combat/CombatHooks.h"

#include "combat/AICharacterDamage.h"
#include "combat/NpcDamageRules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/fps/DamageHit.h"
#include "platform/kits/fps/FirstPersonHooks.h"

namespace cb {

void provideCombatHooks(Engine& engine) {
    FirstPersonHooks& hooks = FirstPersonHooks::of(engine);
    // A player weapon's hit on an armed character: its own damage, before the kit's NPC damage
    // on the same object (the kit reaches that one itself).
    hooks.weaponHit = [](SceneObject& struck, const DamageHit& hit) {
        if (AICharacterDamage* character = struck.getComponent<AICharacterDamage>())
            character->ApplyDamage(hit.damage, hit.attackDir, hit.attackerPos, hit.attacker, hit.isPlayer,
                                   hit.isExplosion, hit.hitBody, hit.bodyForce);
    };
    // The kit's NPCs follow the game's damage rules, and count their kills with the director.
    hooks.npcDamageRules = &combat::npcDamageRules;
}

}  // namespace cb
