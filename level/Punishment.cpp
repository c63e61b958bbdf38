/*
 * A tap enters through `PunishBtn`, which raises the animation flag, advances the bar, plays the
 * clip and schedules `booloff` to undo the flag and the lock. The end runs separately: `onTick`
 * polls the bar and starts `SuccessCall`. The two paths share only the bar's fill amount.
 */
#include "level/Punishment.h"

#include "level/SceneDirector.h"
#include "level/TapTask.h"
#include "platform/anim/AnimatorUse.h"

namespace cb {

namespace {

constexpr const char* kPushUp = "DoPushUp";
constexpr double kCycleSeconds = 1.0;

using P = Punishment;
const bool registered = registerClass<P>("Punishment", [](auto& c) {
    c.field("_anim", &P::_anim)
        .field("PunishmentButton", &P::PunishmentButton)
        .field("FillerBarPunishment", &P::FillerBarPunishment)
        .field("indexfiller", &P::indexfiller)
        .field("PainClip", &P::PainClip)
        .field("once", &P::once);
    c.op("PunishBtn", &P::PunishBtn).op("booloff", &P::booloff);
    c.check(animatorTakes(&P::_anim, "_anim", {{kPushUp, AnimationParameterType::Bool}}));
});

}  // namespace

void Punishment::PunishBtn() {
    level::setBoolOn(*this, _anim, "_anim", kPushUp, true);
    level::addToBar(*this, FillerBarPunishment, "FillerBarPunishment", indexfiller);
    level::playOnOwnSource(*this, PainClip);
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", false);
    invoke(kCycleSeconds, [this] { booloff(); });
}

void Punishment::booloff() {
    level::setBoolOn(*this, _anim, "_anim", kPushUp, false);
    level::setInteractable(*this, PunishmentButton, "PunishmentButton", true);
}

void Punishment::onTick() {
    // With `indexfiller` at 0.25 and an empty bar, the fourth tap reaches 1.0 and passes this
    // test. `once` then keeps later ticks from starting a second routine.
    if (once || !level::barFull(FillerBarPunishment)) return;
    startRoutine(SuccessCall());
    once = true;
}

Routine Punishment::SuccessCall() {
    co_await waitSeconds(0);
    if (auto* director = level::director<My_Game_Manager1>(*this, "Success")) director->Success();
}

}  // namespace cb
