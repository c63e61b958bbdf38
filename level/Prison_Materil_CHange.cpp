/*
 * Dresses the prison yard once at the start, from the laterYard flag in the current story level's
 * row. One bool decides both the ground material and the house, so the two cannot disagree.
 */
#include "level/Prison_Materil_CHange.h"

#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "mission/StoryLevels.h"
#include "platform/core/CheckedAccess.h"
#include "platform/render/MeshRenderer.h"

namespace cb {

namespace {
using P = Prison_Materil_CHange;
const bool registered = registerClass<P>("Prison_Materil_CHange", [](auto& c) {
    c.field("Ground_", &P::Ground_).field("House_", &P::House_).field("ori", &P::ori).field("chang", &P::chang);
});
}  // namespace

void Prison_Materil_CHange::onStarted() {
    const bool early = !StoryLevels::at(GlobalScripts::CurrLevelIndex).laterYard;
    if (SceneObject* ground = refTarget(*this, &Prison_Materil_CHange::Ground_)) {
        if (auto* mesh = ground->getComponent<MeshRenderer>()) mesh->setMaterial(early ? ori : chang);
        else Log::warning(ground->path(), ": Prison_Materil_CHange found no MeshRenderer; step skipped");
    }
    // Runs even if the ground or its renderer was missing.
    mission::setActive(*this, &Prison_Materil_CHange::House_, early);
}

}  // namespace cb
