#pragma once
// What the combat layer hands the kits of one engine: the one place where each of its classes says
// which kit hook it answers. A player weapon's hit reaches the struck object's AICharacterDamage;
// the kit's NPC damage follows the game's damage rules. The program's host calls it for every
// engine it builds, before the first scene loads, so a hook always reaches the game of its own
// engine.

namespace cb {

class Engine;

void provideCombatHooks(Engine& engine);

}  // namespace cb
