/*
 * Raises four image fills by the same amount each tick while they are below their own limits, and
 * zeroes them when the component is disabled. The fill amount held by each image is the only
 * record of progress, so there is no timer to reset.
 */
#include "level/StatBarFiller.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace cb {

namespace {
constexpr float kSecondsToFill = 3.0f;
using S = SpecsFiller;
const bool registered = registerClass<S>("SpecsFiller", [](auto& c) {
    c.field("Health", &S::Health)
        .field("Speed", &S::Speed)
        .field("PunchPower", &S::PunchPower)
        .field("Running", &S::Running)
        .field("HealthLimit", &S::HealthLimit)
        .field("SpeedLimit", &S::SpeedLimit)
        .field("PunchPowerLimit", &S::PunchPowerLimit)
        .field("RunningLimit", &S::RunningLimit);
});
}  // namespace

void SpecsFiller::onTick() {
    const float step = engine().time().deltaTime() / kSecondsToFill;
    const std::pair<Ref<Image>*, float> bars[] = {
        {&Health, HealthLimit}, {&Speed, SpeedLimit}, {&PunchPower, PunchPowerLimit}, {&Running, RunningLimit}};
    // The limit is tested before the step is added: at 0.1 s a tick the step is about 0.033, so a
    // bar at 0.49 with a limit of 0.5 is set to about 0.523 and then left alone.
    for (const auto& [bar, limit] : bars)
        if (Image* image = bar->get(); image && image->fillAmount() < limit)
            image->setFillAmount(image->fillAmount() + step);
}

void SpecsFiller::onDisabled() {
    for (Ref<Image>* bar : {&Health, &Speed, &PunchPower, &Running})
        if (Image* image = bar->get()) image->setFillAmount(0);
}

}  // namespace cb
