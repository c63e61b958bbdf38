#pragma once
// The final checkpoint of the story's last level: the player's arrival opens conversation
// panel 9 (closed, with the level's success, by the director's `NextBtn_In_Level_Twenty`). The
// volume stays.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Level_T_Check_Point : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace cb
