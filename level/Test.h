#pragma once
// A diagnostic: when it starts it lists the skinned meshes below it in the log. No effect on the
// game.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Test : public Component {
public:
    void onStarted() override;
};

}  // namespace cb
