#include "combat/CombatHooks.h"

#include "platform/core/Engine.h"
#include "platform/kits/fps/FirstPersonHooks.h"

namespace cb {

void provideCombatHooks(Engine& engine) {
    FirstPersonHooks& hooks = FirstPersonHooks::of(engine);
    // The AI character damage answers weaponHit, npcDamageRules and npcKilled here when it
    // arrives; until then they stay empty and the kit keeps its own damage rule.
    static_cast<void>(hooks);
}

}  // namespace cb
