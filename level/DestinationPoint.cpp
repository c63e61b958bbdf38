/*
 * Moves an escape level on when the player arrives, combining the component's flags with the
 * level's row in EscapeLevels. onStarted supplies the level index and the director, and
 * onTriggerEnter does all the rest in one pass. Steps that need the director test it one by one,
 * while those on the component's own references run without it.
 */
#include "level/DestinationPoint.h"

#include "level/SceneDirector.h"
#include "mission/EscapeLevels.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/core/SceneSingleton.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {

using D = DestinationPoint;
const bool registered = registerClass<D>("DestinationPoint", [](auto& c) {
    c.field("Next_Destination", &D::Next_Destination)
        .field("Prev_CutScene", &D::Prev_CutScene)
        .field("fadeScreen", &D::fadeScreen)
        .field("Hammer", &D::Hammer)
        .field("Enemies", &D::Enemies)
        .field("friends", &D::friends)
        .field("Dummy", &D::Dummy)
        .field("currentlevel", &D::currentlevel)
        .field("enemyOn", &D::enemyOn)
        .field("CutScene", &D::CutScene)
        .field("frnds", &D::frnds)
        .field("success", &D::success)
        .field("ChangeMaterial", &D::ChangeMaterial)
        .field("Bag", &D::Bag)
        .field("conversation", &D::conversation)
        .field("Punishment", &D::Punishment)
        .field("hammer", &D::hammer)
        .field("BreakDoor", &D::BreakDoor)
        .field("chang_btn_on", &D::chang_btn_on)
        .field("Plastic_bag", &D::Plastic_bag)
        .field("CutSceneIndexinLevel", &D::CutSceneIndexinLevel)
        .field("Manager", &D::Manager);
});

}  // namespace

DestinationPoint* DestinationPoint::Instance() { return SceneSingleton<DestinationPoint>::get(); }

void DestinationPoint::onStarted() {
    currentlevel = GlobalScripts::CurrLevelIndex;
    Manager = My_Game_Manager1::Instance();
}

void DestinationPoint::onTriggerEnter(Collider& other) {
    using G = My_Game_Manager1;
    if (!other.object().compareTag("Player")) return;
    const EscapeLevel& level = EscapeLevels::at(currentlevel);
    My_Game_Manager1* d = Manager.get();
    // Logs and carries on: the next target, enemies, friends and fade screen do not depend on the
    // director.
    if (!d)
        Log::warning(object().path(), ": DestinationPoint has no My_Game_Manager1; the director's steps are skipped");
    // Both the flag and the row must ask for the cut scene. A row value of -1 shows none, 0 is
    // already a valid entry, and 2 activates entry 2 of the director's list.
    if (CutScene && d && level.destinationCutScene >= 0)
        mission::setEntryActive(*this, *d, &G::CutScene, level.destinationCutScene, true);
    if (success && d) d->Success();
    // Switching the object off does not end this call, so the steps below still run.
    object().setActive(false);
    if (SceneObject* next = Next_Destination.get()) next->setActive(true);
    if (enemyOn) mission::setAllActive(*this, &DestinationPoint::Enemies, true);
    if (frnds) mission::setAllActive(*this, &DestinationPoint::friends, true);
    // The controls and health display are hidden only if a panel is really due, so a row without a
    // conversation leaves the player's screen as it was.
    if (conversation && level.conversation >= 0 && d) {
        mission::setEntryActive(*this, *d, &G::Conversations, level.conversation, true);
        mission::setActive(*this, *d, &G::UIObjects, false);
        mission::setActive(*this, *d, &G::HealthCanvas, false);
    }
    // The fade screen is raised before the clothes change, and also when there is no director to
    // change them.
    if (ChangeMaterial) {
        mission::setActive(*this, &DestinationPoint::fadeScreen, true);
        if (d) d->_ChangeMaterials();
    }
}

}  // namespace cb
