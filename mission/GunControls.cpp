#include "mission/GunControls.h"

#include "platform/core/SceneObject.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"

namespace cb {

namespace {
const bool registered = registerClass<GunControls>(
    "GunControls", [](auto& c) { c.field("buttons", &GunControls::buttons).field("player", &GunControls::player); });
}  // namespace

// Decided before the first frame is drawn, so a button the content placed shown never flashes.
void GunControls::onStarted() { show(); }

void GunControls::onTick() { show(); }

void GunControls::show() {
    const FirstPersonPlayer* hands = player ? player.get() : FirstPersonPlayer::current();
    // Seated in a car his walker is off and the gun stays in his lap: no Fire over the wheel.
    const FirstPersonWalker* walker = hands ? hands->walker() : nullptr;
    const bool holding = hands && hands->currentWeapon() != nullptr && (!walker || walker->isActiveAndEnabled());
    for (const auto& ref : buttons)
        if (SceneObject* button = ref.get(); button && button->activeSelf() != holding) button->setActive(holding);
}

}  // namespace cb
