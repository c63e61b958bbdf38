#pragma once
// The damage rules the game's armed characters share, whether the hit reaches AICharacterDamage
// or the kit's NPC damage component: a calm character turns on its attacker once it is below
// 0.65 of its starting hit points (judged before the hit), a melee strike from behind while the
// player's weapon swings takes 32 times the damage with a moment of slow motion, and a hit that
// would leave nothing sets the hit points to 0.

#include "platform/kits/fps/DamageHit.h"

namespace cb {

class Engine;
class NpcBrain;

namespace combat {

inline constexpr float kTurnOnAttackerBelow = 0.65f;
inline constexpr float kBackstabFactor = 32.0f;

struct DamageSettings {
    bool sloMoBackstab = true;
    float sloMoBackstabTime = 0.9f;
};

// Applies steps 1 to 4 of a hit to `hitPoints`; false when the hit is ignored (already dead).
// `brain` may be null (nothing to turn, no backstab).
bool applyHit(Engine& engine, float& hitPoints, float initialHitPoints, NpcBrain* brain, const DamageHit& hit,
              const DamageSettings& settings);

// The kit player's slow motion for `seconds`, when there is a player.
void slowMotion(Engine& engine, NpcBrain* brain, float seconds);

}  // namespace combat
}  // namespace cb
