/*
 * Starts a door's animation by enabling its controller when the player enters; later visits just
 * set the same state again.
 */
#include "level/DorOpen.h"

#include "platform/anim/Animator.h"
#include "platform/core/CheckedAccess.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered = registerClass<DorOpen>("DorOpen", [](auto& c) { c.field("DoorAnim", &DorOpen::DoorAnim); });
}  // namespace

void DorOpen::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    if (Animator* door = refTarget(*this, &DorOpen::DoorAnim)) door->setEnabled(true);
}

}  // namespace cb
