#pragma once
// The goal of a drive: 2 s after the player's car ("CarCoin") arrives, the level ends in success
// and the car is put away. The volume stays; each arrival schedules its own end, and the
// director's "a level ends once" keeps a second one from paying again.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Arrow_Level : public Component {
public:
    void onTriggerEnter(Collider& other) override;
    void level_com();
};

}  // namespace cb
