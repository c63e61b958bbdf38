#pragma once
// Pulling an open jail gate shut as a tapping task in a story level: when first started the gate
// stands open and `thingsoff` are hidden; each tap plays one cycle ("BackIdle"), fills the bar by
// `indexfiller` and locks the button for 1 s of game time (no sound). A full bar closes the gate
// and 3 s of game time later ends the phase and the level through the story director — once.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Animator;
class Button;
class Image;

class DoorCloseController : public Component {
public:
    std::vector<Ref<SceneObject>> thingsoff;
    Ref<Animator> _anim;
    Ref<Animator> Gateanim;
    Ref<Button> DoorCloseButton;
    Ref<Image> FillerBarPunishment;
    float indexfiller = 0;
    bool once = false;

    void onStarted() override;
    void onTick() override;

    void CloseBreakDoorBtn();
    Routine booloff();
    Routine OffCall();
};

}  // namespace cb
