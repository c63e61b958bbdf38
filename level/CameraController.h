#pragma once
// The rolling-ball sample's camera: keeps the offset it starts with from the ball, after every
// frame's ticks.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class CameraController : public Component {
public:
    Ref<SceneObject> player;
    Vec3 offset;

    void onStarted() override;
    void onLateTick() override;
};

}  // namespace cb
