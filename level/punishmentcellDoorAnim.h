#pragma once
// The punishment cell's door: the player walking in enables the animation controller and the
// audio source of the trigger's child 0.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class punishmentcellDoorAnim : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
