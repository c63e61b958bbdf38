/*
 * Opens and closes a door through one animator Bool, with both trigger events passing through
 * setOpen.
 */
#include "level/HomeDoorOpen.h"

#include "platform/anim/Animator.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered =
    registerClass<HomeDoorOpen>("HomeDoorOpen", [](auto& c) { c.field("Door", &HomeDoorOpen::Door); });
}  // namespace

// A missing door ends the step here; a door without an Animator gets its own log line.
void HomeDoorOpen::setOpen(bool open) {
    SceneObject* door = refTarget(*this, &HomeDoorOpen::Door);
    if (!door) return;
    if (Animator* animator = door->getComponent<Animator>()) animator->setBool("Open", open);
    else Log::warning(object().path(), ": HomeDoorOpen.Door has no Animator; step skipped");
}

void HomeDoorOpen::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) setOpen(true);
}

void HomeDoorOpen::onTriggerExit(Collider& /*other*/) { setOpen(false); }

}  // namespace cb
