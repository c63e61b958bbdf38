#pragma once
// Breaking a jail gate open as a tapping task in a story level: each tap plays one cycle
// ("BackIdle") with the pain sound, fills the bar by `indexfiller` and locks the button for 1 s of
// game time. A full bar opens the gate ("JailGateOpen") and 3 s of game time later ends the
// door-breaking phase, and with it the level, through the story director — once.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Animator;
class Button;
class Image;

class DoorBreakController : public Component {
public:
    Ref<Animator> _anim;
    Ref<Animator> Gateanim;
    Ref<Button> PunishmentButton;
    Ref<Image> FillerBarPunishment;
    float indexfiller = 0;
    ResourceRef PainClip;
    bool once = false;

    void onTick() override;

    void BreakDoorBtn();
    Routine booloff();
    Routine OffCall();
};

}  // namespace cb
