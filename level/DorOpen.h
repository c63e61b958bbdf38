#pragma once
// A door that opens when the player walks into its trigger: its animation controller, kept
// disabled by the scene until then, is enabled so the opening plays. Nothing closes it.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Animator;

class DorOpen : public Component {
public:
    Ref<Animator> DoorAnim;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
