#pragma once
// The beating punishment of an escape level, with two animated characters: a tap plays the
// policeman's blow ("DoPushUp" on him) with his sound; 1 s later the hit sound, the prisoner's
// reaction and his scream; 1 s after that the button unlocks (2 s of game time a cycle). A full
// bar ends the level through the escape director's `Success` at the next frame, once.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Animator;
class Button;
class Image;

class punishmentPhenti : public Component {
public:
    Ref<Animator> _PoliceMananim;
    Ref<Animator> _Prisoneranim;
    Ref<Button> PunishmentButton;
    Ref<Image> FillerBarPunishment;
    float indexfiller = 0;
    ResourceRef PoliceManSound;
    ResourceRef HitSound;
    ResourceRef PrisonerScreaming;
    bool once = false;

    void onTick() override;

    void PunishBtn();
    void booloff();
    void PrisonerBoolOff();
    Routine SuccessCall();
};

}  // namespace cb
