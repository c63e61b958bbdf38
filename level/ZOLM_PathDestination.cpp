#include "level/ZOLM_PathDestination.h"

#include "level/ZOLM_PathFinding.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

namespace {
const bool registered = registerClass<ZOLM_PathDestination>(
    "ZOLM_PathDestination", [](auto& c) { c.op("AddDestination", &ZOLM_PathDestination::AddDestination); });
}  // namespace

void ZOLM_PathDestination::onEnabled() {
    const unsigned mine = ++pending_;
    // A registration from an earlier switch-on that was switched off meanwhile is dropped.
    invoke(kRegisterDelay, [this, mine] {
        if (mine == pending_) AddDestination();
    });
}

void ZOLM_PathDestination::onDisabled() {
    ++pending_;
    if (ZOLM_PathFinding* finder = ZOLM_PathFinding::instance()) finder->RemoveDestination(object());
}

void ZOLM_PathDestination::AddDestination() {
    ZOLM_PathFinding* finder = ZOLM_PathFinding::instance();
    if (!finder) {
        Log::warning(object().path(), ": ZOLM_PathDestination found no ZOLM_PathFinding in the scene");
        return;
    }
    // Only a destination still switched on, and only once: a reached one would leave the arrows
    // pointing at nothing.
    if (!isActiveAndEnabled() || finder->hasDestination(object())) return;
    finder->AddDestination(object());
}

}  // namespace cb
