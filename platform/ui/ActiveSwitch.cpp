/*
 * Registers the switch operations for bindings and carries them out through the owning object's
 * setActive.
 */
#include "platform/ui/ActiveSwitch.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/SceneObject.h"

namespace cb {

void ActiveSwitch::SetActive(bool active) { object().setActive(active); }

// Works from the object's current activeSelf, so no state is kept here.
void ActiveSwitch::Toggle() { object().setActive(!object().activeSelf()); }

namespace {
const bool registered = registerClass<ActiveSwitch>("ActiveSwitch", [](auto& c) {
    c.op("SetActive", &ActiveSwitch::SetActive).op("Show", &ActiveSwitch::Show).op("Hide", &ActiveSwitch::Hide);
    c.op("Toggle", &ActiveSwitch::Toggle);
});
}  // namespace

}  // namespace cb
