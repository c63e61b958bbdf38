#pragma once
// A house door that follows whoever is at it: the player walking in sets "Open" on the door's
// animation controller; anything leaving the trigger (an NPC too) sets it back, so the door can
// close on a player still inside.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Animator;

class HomeDoorOpen : public Component {
public:
    Ref<SceneObject> Door;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    void setOpen(bool open);
};

}  // namespace cb
