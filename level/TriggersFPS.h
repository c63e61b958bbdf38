#pragma once
// The switch from third-person play to the first-person set-up: when any contact with its
// trigger ends, the component's object takes the third-person figure's pose, the first-person
// player, camera and controls come on, the third-person controls and camera go, and the figure's
// meshes stop drawing. Nothing switches back; a second end repeats it. `controllson` turns the
// movement joystick on with both axes.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class OnScreenJoystick;

class TriggersFPS : public Component {
public:
    static TriggersFPS* Instance();

    Ref<SceneObject> DTSFPS;
    Ref<SceneObject> rfpsfps;
    Ref<SceneObject> rfpscam;
    Ref<SceneObject> cf2canvas;
    Ref<SceneObject> tpscanvas;
    Ref<SceneObject> tpscam;
    Ref<OnScreenJoystick> joystick;

    void onTriggerExit(Collider& other) override;
    void controllson();
};

}  // namespace cb
