/*
 * Runs a tapping task that drives the gate's Bool from true to false. onStarted sets the opening
 * state, CloseBreakDoorBtn and booloff play one cycle per tap, and onTick closes the gate when the
 * bar is full. OffCall then ends the phase with the director's AllBreakDoorThingsOff.
 */
#include "level/DoorCloseController.h"

#include "level/SceneDirector.h"
#include "level/TapTask.h"
#include "mission/MissionRules.h"
#include "platform/anim/AnimatorUse.h"

namespace cb {

namespace {

using D = DoorCloseController;
const bool registered = registerClass<D>("DoorCloseController", [](auto& c) {
    c.field("thingsoff", &D::thingsoff)
        .field("_anim", &D::_anim)
        .field("Gateanim", &D::Gateanim)
        .field("DoorCloseButton", &D::DoorCloseButton)
        .field("FillerBarPunishment", &D::FillerBarPunishment)
        .field("indexfiller", &D::indexfiller)
        .field("once", &D::once);
    c.op("CloseBreakDoorBtn", &D::CloseBreakDoorBtn);
    c.check(animatorTakes(&D::_anim, "_anim", {{level::kBackIdle, AnimationParameterType::Bool}}));
    c.check(animatorTakes(&D::Gateanim, "Gateanim", {{level::kJailGateOpen, AnimationParameterType::Bool}}));
});

}  // namespace

void DoorCloseController::onStarted() {
    level::setBoolOn(*this, Gateanim, "Gateanim", level::kJailGateOpen, true);
    mission::setAllActive(*this, &DoorCloseController::thingsoff, false);
}

void DoorCloseController::CloseBreakDoorBtn() {
    level::setBoolOn(*this, _anim, "_anim", level::kBackIdle, true);
    level::addToBar(*this, FillerBarPunishment, "FillerBarPunishment", indexfiller);
    startRoutine(booloff());
}

// Pairs with CloseBreakDoorBtn, which set the Bool this clears. The lock lasts as long as the
// cycle, so taps on the button cannot overlap.
Routine DoorCloseController::booloff() {
    level::setInteractable(*this, DoorCloseButton, "DoorCloseButton", false);
    co_await waitSeconds(level::kGateCycleSeconds);
    level::setBoolOn(*this, _anim, "_anim", level::kBackIdle, false);
    level::setInteractable(*this, DoorCloseButton, "DoorCloseButton", true);
}

// Polls the bar instead of being told by the tap. Setting once stops later ticks from closing the
// gate again or starting a second OffCall.
void DoorCloseController::onTick() {
    if (once || !level::barFull(FillerBarPunishment)) return;
    level::setBoolOn(*this, Gateanim, "Gateanim", level::kJailGateOpen, false);
    startRoutine(OffCall());
    once = true;
}

// The wait leaves the gate time to shut; the director is looked up only afterwards.
Routine DoorCloseController::OffCall() {
    co_await waitSeconds(level::kGateEndDelay);
    if (auto* director = level::director<My_Game_Manager>(*this, "AllBreakDoorThingsOff"))
        director->AllBreakDoorThingsOff();
}

}  // namespace cb
