/*
 * Runs the punishment along two paths that meet only in the bar's fill. PunishBtn starts a
 * push-up, and its routine booloff ends it and unlocks the button; onTick watches the bar and
 * starts OffCall when it is full.
 */
#include "level/punishmentController.h"

#include "level/SceneDirector.h"
#include "level/TapTask.h"
#include "platform/anim/AnimatorUse.h"

namespace cb {

namespace {

constexpr const char* kPushUp = "DoPushUp";
constexpr double kCycleRealSeconds = 1.0;
constexpr double kEndDelay = 1.0;

using P = punishmentController;
const bool registered = registerClass<P>("punishmentController", [](auto& c) {
    c.field("_anim", &P::_anim)
        .field("PunishmentButton", &P::PunishmentButton)
        .field("FillerBarPunishment", &P::FillerBarPunishment)
        .field("indexfiller", &P::indexfiller)
        .field("PainClip", &P::PainClip)
        .field("once", &P::once);
    c.op("PunishBtn", &P::PunishBtn);
    c.check(animatorTakes(&P::_anim, "_anim", {{kPushUp, AnimationParameterType::Bool}}));
});

}  // namespace

void punishmentController::PunishBtn() {
    level::setBoolOn(*this, _anim, "_anim", kPushUp, true);
    level::addToBar(*this, FillerBarPunishment, "FillerBarPunishment", indexfiller);
    level::playOnOwnSource(*this, PainClip);
    startRoutine(booloff());
}

Routine punishmentController::booloff() {
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", false);
    co_await waitRealSeconds(kCycleRealSeconds);
    // The flag falls before the button unlocks, so the next tap raises it from false again.
    level::setBoolOn(*this, _anim, "_anim", kPushUp, false);
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", true);
}

void punishmentController::onTick() {
    // Tested first, so the bar is no longer read once the ending has started.
    if (once || !level::barFull(FillerBarPunishment)) return;
    startRoutine(OffCall());
    once = true;
}

Routine punishmentController::OffCall() {
    co_await waitSeconds(kEndDelay);
    // Looked up after the wait rather than held across it; with no director the call is skipped.
    if (auto* director = level::director<My_Game_Manager>(*this, "ALLThingsofPunishmentOff"))
        director->ALLThingsofPunishmentOff();
}

}  // namespace cb
