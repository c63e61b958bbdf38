/*
 * Schedules one delayed call at start-up, whose handler `wait`, also open to content as an op,
 * switches scenes directly.
 */
#include "frontend/LOADING.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"

namespace cb {

namespace {
const bool registered = registerClass<LOADING>("LOADING", [](auto& c) { c.op("wait", &LOADING::wait); });
}  // namespace

void LOADING::onStarted() {
    invoke(3.0, [this] { wait(); });
}

void LOADING::wait() { engine().scenes().loadScene(1); }

}  // namespace cb
