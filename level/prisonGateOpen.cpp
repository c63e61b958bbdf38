/*
 * Starts the trigger's child 0 and then child 1 when a collider tagged Player enters it; other
 * colliders are ignored.
 */
#include "level/prisonGateOpen.h"

#include "level/ChildDoor.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered = registerClass<prisonGateOpen>("prisonGateOpen", [](auto&) {});
}  // namespace

void prisonGateOpen::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    level::startChildDoor(*this, 0);
    level::startChildDoor(*this, 1);
}

}  // namespace cb
