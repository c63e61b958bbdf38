#pragma once
// The push-up punishment of an escape level: each tap plays one push-up ("DoPushUp"), fills the
// bar by `indexfiller`, plays the pain sound and locks the button for 1 s of game time. A full
// bar ends the level through the escape director's `Success` at the next frame, once.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Animator;
class Button;
class Image;

class Punishment : public Component {
public:
    Ref<Animator> _anim;
    Ref<Button> PunishmentButton;
    Ref<Image> FillerBarPunishment;
    float indexfiller = 0;
    ResourceRef PainClip;
    bool once = false;

    void onTick() override;

    void PunishBtn();
    void booloff();
    Routine SuccessCall();
};

}  // namespace cb
