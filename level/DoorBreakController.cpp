/*
 * Runs a tapping task on two separate paths. A tap goes through BreakDoorBtn, which starts booloff
 * to end the animation cycle; onTick watches the bar and starts OffCall once it is full. The bar
 * links the two paths, and once keeps the ending from starting again.
 */
#include "level/DoorBreakController.h"

#include "level/SceneDirector.h"
#include "level/TapTask.h"
#include "platform/anim/AnimatorUse.h"

namespace cb {

namespace {

using D = DoorBreakController;
const bool registered = registerClass<D>("DoorBreakController", [](auto& c) {
    c.field("_anim", &D::_anim)
        .field("Gateanim", &D::Gateanim)
        .field("PunishmentButton", &D::PunishmentButton)
        .field("FillerBarPunishment", &D::FillerBarPunishment)
        .field("indexfiller", &D::indexfiller)
        .field("PainClip", &D::PainClip)
        .field("once", &D::once);
    c.op("BreakDoorBtn", &D::BreakDoorBtn);
    c.check(animatorTakes(&D::_anim, "_anim", {{level::kBackIdle, AnimationParameterType::Bool}}));
    c.check(animatorTakes(&D::Gateanim, "Gateanim", {{level::kJailGateOpen, AnimationParameterType::Bool}}));
});

}  // namespace

// The bar grows at the tap, not at the end of the cycle, so the gate can open while the last cycle
// is still playing.
void DoorBreakController::BreakDoorBtn() {
    level::setBoolOn(*this, _anim, "_anim", level::kBackIdle, true);
    level::addToBar(*this, FillerBarPunishment, "FillerBarPunishment", indexfiller);
    level::playOnOwnSource(*this, PainClip);
    startRoutine(booloff());
}

// The button stays locked for the whole wait; otherwise an earlier tap's reset could cut a later
// tap's cycle short.
Routine DoorBreakController::booloff() {
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", false);
    co_await waitSeconds(level::kGateCycleSeconds);
    level::setBoolOn(*this, _anim, "_anim", level::kBackIdle, false);
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", true);
}

void DoorBreakController::onTick() {
    if (once || !level::barFull(FillerBarPunishment)) return;
    level::setBoolOn(*this, Gateanim, "Gateanim", level::kJailGateOpen, true);
    startRoutine(OffCall());
    // The bar may stay full during the wait in OffCall, so without this each tick would start
    // another ending.
    once = true;
}

Routine DoorBreakController::OffCall() {
    co_await waitSeconds(level::kGateEndDelay);
    if (auto* director = level::director<My_Game_Manager>(*this, "AllBreakDoorThingsOff"))
        director->AllBreakDoorThingsOff();
}

}  // namespace cb
