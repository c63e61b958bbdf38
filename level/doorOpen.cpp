/*
 * Reacts to the player entering the trigger by enabling the parent's animator and, where the
 * level's table entry asks for it, switching the director's objects over to a cut scene. The two
 * steps are independent: a missing animator is logged and the cut scene still goes ahead.
 */
#include "level/doorOpen.h"

#include "level/SceneDirector.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "mission/StoryLevels.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {
const bool registered = registerClass<doorOpen>("doorOpen", [](auto& c) { c.field("c_level", &doorOpen::c_level); });
}  // namespace

// Later changes to `CurrLevelIndex` aren't followed, and a value set through the field is
// overwritten.
void doorOpen::onStarted() { c_level = GlobalScripts::CurrLevelIndex; }

void doorOpen::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Player")) return;
    SceneObject* parent = object().parent();
    Animator* animator = parent ? parent->getComponent<Animator>() : nullptr;
    if (animator) animator->setEnabled(true);
    else Log::warning(object().path(), ": doorOpen has no Animator on its parent; step skipped");
    if (!StoryLevels::at(c_level).doorCutScene) return;
    auto* director = level::director<My_Game_Manager>(*this, "the door cut scene");
    if (!director) return;
    mission::setActive(*this, *director, &My_Game_Manager::UIObjects, false);
    mission::setActive(*this, *director, &My_Game_Manager::HealthCanvas, false);
    mission::setActive(*this, *director, &My_Game_Manager::Player_, false);
    mission::setEntryActive(*this, *director, &My_Game_Manager::CutScenes, 7, true);
}

}  // namespace cb
