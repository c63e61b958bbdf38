/*
 * Opens a jail gate at the start by setting one Bool on its animator.
 */
#include "level/GateOpen.h"

#include "level/TapTask.h"
#include "platform/anim/AnimatorUse.h"

namespace cb {

namespace {
const bool registered = registerClass<GateOpen>("GateOpen", [](auto& c) {
    c.field("Gateanim", &GateOpen::Gateanim);
    // Declares that Gateanim needs this parameter as a Bool.
    c.check(animatorTakes(&GateOpen::Gateanim, "Gateanim", {{level::kJailGateOpen, AnimationParameterType::Bool}}));
});
}  // namespace

void GateOpen::onStarted() { level::setBoolOn(*this, Gateanim, "Gateanim", level::kJailGateOpen, true); }

}  // namespace cb
