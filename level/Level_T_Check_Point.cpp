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
    mission::setEntryActive(*this, d->Conversations, 9, true, "My_Game_Manager.Conversations");
    mission::setActive(*this, d->UIObjects, false, "My_Game_Manager.UIObjects");
}

}  // namespace cb
