/*
 * Switches the referenced camera's far clip between 0 and kFarClip from the enable and disable
 * hooks. The camera's earlier distance is not remembered, so showing and hiding always ends at the
 * fixed value.
 */
#include "vehicles/PlayerCamFar.h"

#include "platform/core/CheckedAccess.h"
#include "platform/render/Camera.h"

namespace cb {

namespace {
const bool registered =
    registerClass<PlayerCamFar>("PlayerCamFar", [](auto& c) { c.field("FPSCam", &PlayerCamFar::FPSCam); });
}  // namespace

void PlayerCamFar::onEnabled() {
    if (Camera* camera = refTarget(*this, FPSCam, "FPSCam")) camera->setFarClipPlane(0);
}

void PlayerCamFar::onDisabled() {
    // A missing camera is passed over quietly here, as is one that is inactive or disabled.
    if (Camera* camera = FPSCam.get(); camera && camera->isActiveAndEnabled()) camera->setFarClipPlane(kFarClip);
}

}  // namespace cb
