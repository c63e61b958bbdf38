#pragma once
// An object that shows itself for one second of game time each time it is switched on.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class offme : public Component {
public:
    void onEnabled() override;
    void offnow();
};

}  // namespace cb
