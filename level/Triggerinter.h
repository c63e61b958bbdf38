#pragma once
// A volume whose own animation (a barrier lifting, say) plays when a vehicle ("Vehicle") drives
// in: its animation controller is enabled.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Triggerinter : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
