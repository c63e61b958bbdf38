#pragma once
// The prison's double gate: the player walking in enables the animation controller and the audio
// source of the trigger's children 0 and 1 (the scene keeps them disabled until then).

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class prisonGateOpen : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
