#pragma once
// The game's rules for the kit's NPC damage component: the shared damage rules, and at death a
// kill counted with the scene's director — a police officer's death played by its health
// manager, anyone else's second child hidden — the death slow motion, and the kit's ragdoll or
// plain death. Every NPC killed this way counts once.

namespace cb {

struct DamageHit;
class NpcDamage;

namespace combat {

void npcDamageRules(NpcDamage& npc, const DamageHit& hit);

}  // namespace combat
}  // namespace cb
