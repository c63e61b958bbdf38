/*
 * Hides the director's `ObjectivePanel` from `onEnabled`, looking the director up afresh each
 * time, so no handle is kept between calls.
 */
#include "level/enable.h"

#include "level/SceneDirector.h"
#include "mission/MissionRules.h"

namespace cb {

namespace {
const bool registered = registerClass<enable>("enable", [](auto&) {});
}  // namespace

void enable::onEnabled() {
    if (auto* d = level::director<My_Game_Manager>(*this, "closing the mission text"))
        mission::setActive(*this, *d, &My_Game_Manager::ObjectivePanel, false);
}

}  // namespace cb
