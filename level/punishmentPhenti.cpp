/*
 * Runs each tap as a chain of delayed calls: PunishBtn locks the button and schedules booloff,
 * which schedules PrisonerBoolOff, which unlocks it. The lock spans the whole chain, so a second
 * tap cannot overlap a running one. onTick watches the bar apart from that chain and starts the
 * ending by itself.
 */
#include "level/punishmentPhenti.h"

#include "level/SceneDirector.h"
#include "level/TapTask.h"
#include "platform/anim/AnimatorUse.h"

namespace cb {

namespace {

constexpr const char* kPushUp = "DoPushUp";
constexpr double kBlowSeconds = 1.0;
constexpr double kReactionSeconds = 1.0;

using P = punishmentPhenti;
const bool registered = registerClass<P>("punishmentPhenti", [](auto& c) {
    c.field("_PoliceMananim", &P::_PoliceMananim)
        .field("_Prisoneranim", &P::_Prisoneranim)
        .field("PunishmentButton", &P::PunishmentButton)
        .field("FillerBarPunishment", &P::FillerBarPunishment)
        .field("indexfiller", &P::indexfiller)
        .field("PoliceManSound", &P::PoliceManSound)
        .field("HitSound", &P::HitSound)
        .field("PrisonerScreaming", &P::PrisonerScreaming)
        .field("once", &P::once);
    c.op("PunishBtn", &P::PunishBtn).op("booloff", &P::booloff).op("PrisonerBoolOff", &P::PrisonerBoolOff);
    c.check(animatorTakes(&P::_PoliceMananim, "_PoliceMananim", {{kPushUp, AnimationParameterType::Bool}}));
    c.check(animatorTakes(&P::_Prisoneranim, "_Prisoneranim", {{kPushUp, AnimationParameterType::Bool}}));
});

}  // namespace

void punishmentPhenti::PunishBtn() {
    level::setBoolOn(*this, _PoliceMananim, "_PoliceMananim", kPushUp, true);
    // The bar grows at the tap, not at the blow a second later, so the tap that fills it can start
    // the ending before booloff has run.
    level::addToBar(*this, FillerBarPunishment, "FillerBarPunishment", indexfiller);
    level::playOnOwnSource(*this, PoliceManSound);
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", false);
    invoke(kBlowSeconds, [this] { booloff(); });
}

void punishmentPhenti::booloff() {
    level::playOnOwnSource(*this, HitSound);
    // Both animators use the same parameter name, so the turn passes by clearing it on the
    // policeman and setting it on the prisoner.
    level::setBoolOn(*this, _PoliceMananim, "_PoliceMananim", kPushUp, false);
    level::setBoolOn(*this, _Prisoneranim, "_Prisoneranim", kPushUp, true);
    level::playOnOwnSource(*this, PrisonerScreaming);
    invoke(kReactionSeconds, [this] { PrisonerBoolOff(); });
}

void punishmentPhenti::PrisonerBoolOff() {
    level::setBoolOn(*this, _Prisoneranim, "_Prisoneranim", kPushUp, false);
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", true);
}

void punishmentPhenti::onTick() {
    if (once || !level::barFull(FillerBarPunishment)) return;
    startRoutine(SuccessCall());
    once = true;
}

Routine punishmentPhenti::SuccessCall() {
    // Even a zero wait leaves Success to a later frame, after onTick has set `once`.
    co_await waitSeconds(0);
    if (auto* director = level::director<My_Game_Manager1>(*this, "Success")) director->Success();
}

}  // namespace cb
