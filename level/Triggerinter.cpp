/*
 * Enables the Animator on its own object when a collider whose object is tagged "Vehicle" enters,
 * and ignores other contacts. Nothing here disables it again, so a later entry just sets the same
 * state.
 */
#include "level/Triggerinter.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered = registerClass<Triggerinter>("Triggerinter", [](auto&) {});
}  // namespace

void Triggerinter::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Vehicle")) return;
    if (Animator* animator = getComponent<Animator>()) animator->setEnabled(true);
    else Log::warning(object().path(), ": Triggerinter has no Animator; step skipped");
}

}  // namespace cb
