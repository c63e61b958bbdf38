#include "combat/CombatHooks.h"

#include "platform/core/Engine.h"
#include "platform/kits/fps/FirstPersonHooks.h"

namespace cb {

void provideCombatHooks(Engine& engine) {
    FirstPersonHooks& hooks = FirstPersonHooks::of(engine);
    // The AI character damage answers weaponHit and npcDamageRules here when it arrives; until
    // then both stay empty and the kit keeps its own damage rule.
    static_cast<void>(hooks);
}

}  // namespace cb
