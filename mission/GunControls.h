#pragma once
// The buttons that work a gun (fire, zoom) show only while the player holds one: hidden before a
// pickup hands him a weapon, shown from the frame he has one in hand, hidden again should he have
// none (a level started anew) or while he sits at a wheel. Put it on an object that stays active, beside or above the
// buttons it names.
//
// - `buttons`: the objects shown and hidden; `player`: whose hands are watched, the kit's current
//   player when left empty.
// - An object is switched only when what it shows changes; nothing else touches the buttons.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class FirstPersonPlayer;
class SceneObject;

class GunControls : public Component {
public:
    std::vector<Ref<SceneObject>> buttons;
    Ref<FirstPersonPlayer> player;

    void onStarted() override;
    void onTick() override;

private:
    void show();
};

}  // namespace cb
