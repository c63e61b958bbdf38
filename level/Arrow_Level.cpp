/*
 * Turns the entry of an object tagged "CarCoin" into a delayed call on the scene's director, which
 * is looked up only once the delay has run out.
 */
#include "level/Arrow_Level.h"

#include "level/SceneDirector.h"
#include "mission/MissionRules.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
constexpr double kArrivalDelay = 2.0;
const bool registered =
    registerClass<Arrow_Level>("Arrow_Level", [](auto& c) { c.op("level_com", &Arrow_Level::level_com); });
}  // namespace

void Arrow_Level::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("CarCoin")) invoke(kArrivalDelay, [this] { level_com(); });
}

void Arrow_Level::level_com() {
    auto* d = level::director<My_Game_Manager>(*this, "Success");
    // Without a director, neither the success nor the hiding of the car happens.
    if (!d) return;
    d->Success();
    mission::setActive(*this, *d, &My_Game_Manager::Playercar, false);
}

}  // namespace cb
