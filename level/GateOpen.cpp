/*
 * Registers the gate component and sets its animator's open flag once, when it first starts.
 */
#include "level/GateOpen.h"

#include "level/TapTask.h"

namespace cb {

namespace {
const bool registered = registerClass<GateOpen>("GateOpen", [](auto& c) { c.field("Gateanim", &GateOpen::Gateanim); });
}  // namespace

void GateOpen::onStarted() { level::setBoolOn(*this, Gateanim, "Gateanim", level::kJailGateOpen, true); }

}  // namespace cb
