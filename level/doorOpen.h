#pragma once
// A door whose animation controller sits on the trigger's parent: the player walking in enables
// it. In level 14 the same entry also plays the level's door cut scene (the player figure and the
// controls go, `CutScenes`[7] comes), every time the player enters.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class doorOpen : public Component {
public:
    int c_level = 0;  // state: the level index, taken when the component first starts

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
