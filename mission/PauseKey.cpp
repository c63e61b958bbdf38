/*
 * On a tick where Escape goes down, the press becomes the director's own resume or pause call,
 * depending on which panels show; the director is looked up once, at start.
 */
#include "mission/PauseKey.h"

#include "mission/MissionDirector.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"

namespace cb {
namespace {

const bool registered = registerClass<PauseKey>("PauseKey", [](auto&) {});

// An unset panel counts as not showing.
bool showing(const Ref<SceneObject>& panel) {
    const SceneObject* o = panel.get();
    return o && o->activeInHierarchy();
}

}  // namespace

void PauseKey::onStarted() { director_ = MissionDirector::ofScene(engine()); }

void PauseKey::onTick() {
    if (!director_ || !engine().input().keyDown(KeyCode::Escape)) return;
    if (showing(director_->PausePanel)) director_->ResumeBtn();
    else if (showing(director_->UIObjects) && !director_->levelEnded()) director_->Dia_Paused();
}

}  // namespace cb
