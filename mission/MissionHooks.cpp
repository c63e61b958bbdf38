#include "mission/MissionHooks.h"

#include "platform/core/Engine.h"
#include "platform/kits/fps/FirstPersonHooks.h"

namespace cb {

void provideMissionHooks(Engine& engine) {
    FirstPersonHooks& hooks = FirstPersonHooks::of(engine);
    // The mission directors answer playerDied and weaponPickedUp here when they arrive; until
    // then both stay empty and the kit only logs the death.
    static_cast<void>(hooks);
}

}  // namespace cb
