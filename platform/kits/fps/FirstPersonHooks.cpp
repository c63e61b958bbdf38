/*
 * Looks up an engine's set of hooks, registering an empty one as its service when there is none.
 */
#include "platform/kits/fps/FirstPersonHooks.h"

#include "platform/core/Engine.h"

namespace cb {

FirstPersonHooks& FirstPersonHooks::of(Engine& engine) {
    if (FirstPersonHooks* hooks = engine.service<FirstPersonHooks>()) return *hooks;
    return engine.provide(std::make_shared<FirstPersonHooks>());
}

}  // namespace cb
