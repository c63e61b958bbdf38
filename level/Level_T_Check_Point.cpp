/*
 * Opens the story's closing conversation when the player arrives, provided the scene has a
 * director.
 */
#include "level/Level_T_Check_Point.h"

#include "level/SceneDirector.h"
#include "mission/MissionRules.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered = registerClass<Level_T_Check_Point>("Level_T_Check_Point", [](auto&) {});
}  // namespace

void Level_T_Check_Point::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    auto* d = level::director<My_Game_Manager>(*this, "the final conversation");
    if (!d) return;
    mission::setEntryActive(*this, *d, &My_Game_Manager::Conversations, 9, true);
    // Hides the controls while the panel is up; nothing in this class shows them again.
    mission::setActive(*this, *d, &My_Game_Manager::UIObjects, false);
}

}  // namespace cb
