/*
 * Starts only the trigger's child 0 when a collider tagged Player enters it; other colliders are
 * ignored.
 */
#include "level/punishmentcellDoorAnim.h"

#include "level/ChildDoor.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered = registerClass<punishmentcellDoorAnim>("punishmentcellDoorAnim", [](auto&) {});
}  // namespace

void punishmentcellDoorAnim::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) level::startChildDoor(*this, 0);
}

}  // namespace cb
