#pragma once
// The push-up punishment of a story level: each tap plays one push-up ("DoPushUp"), fills the
// bar by `indexfiller`, plays the pain sound and locks the button for 1 s of real time (so the
// lock ends while the game is paused). A full bar ends the phase 1 s of game time later through
// the story director's `ALLThingsofPunishmentOff`, once.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Animator;
class Button;
class Image;

class punishmentController : public Component {
public:
    Ref<Animator> _anim;
    Ref<Button> PunishmentButton;
    Ref<Image> FillerBarPunishment;
    float indexfiller = 0;
    ResourceRef PainClip;
    bool once = false;

    void onTick() override;

    void PunishBtn();
    Routine booloff();
    Routine OffCall();
};

}  // namespace cb
