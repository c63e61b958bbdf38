/*
 * Swaps third-person play for the first-person set-up when a contact leaves the trigger.
 * `onTriggerExit` does the whole swap in one pass, while `controllson` is a separate operation
 * that it doesn't call. The contact isn't filtered by tag or type.
 */
#include "level/TriggersFPS.h"

#include "mission/MissionRules.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/SceneSingleton.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace cb {

namespace {
using T = TriggersFPS;
const bool registered = registerClass<T>("TriggersFPS", [](auto& c) {
    c.field("DTSFPS", &T::DTSFPS)
        .field("rfpsfps", &T::rfpsfps)
        .field("rfpscam", &T::rfpscam)
        .field("cf2canvas", &T::cf2canvas)
        .field("tpscanvas", &T::tpscanvas)
        .field("tpscam", &T::tpscam)
        .field("joystick", &T::joystick);
    c.op("controllson", &T::controllson);
});
}  // namespace

TriggersFPS* TriggersFPS::Instance() { return SceneSingleton<TriggersFPS>::get(); }

void TriggersFPS::onTriggerExit(Collider& /*other*/) {
    SceneObject* figure = refTarget(*this, &TriggersFPS::DTSFPS);
    // The pose is copied before the first-person objects are activated, so this object already
    // stands at the figure's place when they come on.
    if (figure) {
        transform().setPosition(figure->transform().position());
        transform().setRotation(figure->transform().rotation());
    }
    mission::setActive(*this, &TriggersFPS::rfpsfps, true);
    mission::setActive(*this, &TriggersFPS::rfpscam, true);
    mission::setActive(*this, &TriggersFPS::cf2canvas, true);
    mission::setActive(*this, &TriggersFPS::tpscanvas, false);
    mission::setActive(*this, &TriggersFPS::tpscam, false);
    // Without a figure the swap above has still happened; only the pose copy and the mesh hiding
    // are left out.
    if (!figure) return;
    // The parts are picked by child index, so reordering the figure's children changes what is
    // hidden.
    for (std::size_t i : {1u, 2u}) {
        SceneObject* part = figure->child(i);
        if (auto* skin = part ? part->getComponent<SkinnedMeshRenderer>() : nullptr) skin->setEnabled(false);
        else if (part) Log::warning(part->path(), ": TriggersFPS found no SkinnedMeshRenderer to hide; step skipped");
    }
}

void TriggersFPS::controllson() {
    OnScreenJoystick* stick = refTarget(*this, &TriggersFPS::joystick);
    if (!stick) return;
    stick->setEnabled(true);
    stick->setAxes(JoystickAxes::Both);
}

}  // namespace cb
