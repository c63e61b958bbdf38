/*
 * Counts a level's time down each tick, writes it to a label and reports failure to the director.
 * `onCreated` and `onStarted` prepare the limit and clear the shared flag before `onTick` uses
 * them. `starton_failtime` re-arms both, so a later run-out is reported again.
 */
#include "level/TimeController.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "level/SceneDirector.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {

constexpr float kFreshSeconds = 10.0f;

const bool registered = registerClass<TimeController>("TimeController", [](auto& c) {
    c.field("timecounterText", &TimeController::timecounterText)
        .field("timeToCompleteLevels", &TimeController::timeToCompleteLevels)
        .field("remainder", &TimeController::remainder)
        .field("timeToCompleteLevel", &TimeController::timeToCompleteLevel);
    c.op("starton_failtime", &TimeController::starton_failtime);
});

}  // namespace

// `remainder` is the index `onStarted` reads with, so a value set through the field is overwritten
// here.
void TimeController::onCreated() { remainder = 0; }

void TimeController::onStarted() {
    if (const int* limit = listValue(*this, &TimeController::timeToCompleteLevels, remainder))
        timeToCompleteLevel = static_cast<float>(*limit);
    isTimeOver = false;
}

std::string TimeController::label(float seconds) {
    // A frame that overshoots the end leaves a negative remainder; the player sees zero.
    const float t = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f;
    // 125.7 seconds gives 2 whole minutes and 125 % 60 = 5 seconds, shown as "00:02:05".
    const long long minutes = static_cast<long long>(std::trunc(std::fabs(t / 60.0f)));
    const long long secs = static_cast<long long>(std::trunc(t)) % 60;
    char text[48];
    std::snprintf(text, sizeof text, "00:%02lld:%02lld", minutes, secs);
    return text;
}

void TimeController::onTick() {
    const float t = timeToCompleteLevel;
    // Exactly zero still counts as running; only the next subtraction takes it below zero.
    if (t >= 0) timeToCompleteLevel -= static_cast<float>(engine().time().deltaTime());
    if (timeToCompleteLevel < 0 && !isTimeOver) {
        if (auto* director = level::director<My_Game_Manager>(*this, "Failed")) director->Failed();
        // Set even when no director was found, so the warning isn't logged every tick.
        isTimeOver = true;
    }
    // A missing label is reported once, not every frame.
    Text* text = refTarget(*this, &TimeController::timecounterText, warnedLabel_);
    warnedLabel_ = !text;
    if (text) text->setText(label(t));
}

void TimeController::starton_failtime() {
    timeToCompleteLevel = kFreshSeconds;
    isTimeOver = false;
}

}  // namespace cb
