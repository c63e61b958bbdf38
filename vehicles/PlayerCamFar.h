#pragma once
// While its object is shown, the first-person camera draws nothing (far clip 0); hidden again,
// the camera draws to 300 m — unless that camera is itself switched off by then.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Camera;

class PlayerCamFar : public Component {
public:
    static constexpr float kFarClip = 300.0f;

    Ref<Camera> FPSCam;

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace cb
