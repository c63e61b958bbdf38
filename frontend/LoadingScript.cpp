/*
 * Runs a coroutine from start-up that sleeps on game time and then switches scenes itself, with no
 * field or op registered.
 */
#include "frontend/LoadingScript.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"

namespace cb {

namespace {
const bool registered = registerClass<LoadingScript>("LoadingScript", [](auto&) {});
}  // namespace

void LoadingScript::onStarted() { startRoutine(waitThenLoad()); }

Routine LoadingScript::waitThenLoad() {
    co_await waitSeconds(5.0);
    engine().scenes().loadScene(1);
}

}  // namespace cb
