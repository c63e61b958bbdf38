/*
 * Each enable schedules offnow, which deactivates the object and can also be called as a
 * registered op.
 */
#include "level/offme.h"

#include "platform/core/SceneObject.h"

namespace cb {

namespace {
const bool registered = registerClass<offme>("offme", [](auto& c) { c.op("offnow", &offme::offnow); });
}  // namespace

void offme::onEnabled() {
    invoke(1.0, [this] { offnow(); });
}

void offme::offnow() { object().setActive(false); }

}  // namespace cb
