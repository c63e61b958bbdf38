#pragma once
// The rolling-ball sample's pickups turn on the spot: 15, 30 and 45 degrees a second about
// their x, y and z axes.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Rotator : public Component {
public:
    void onTick() override;
};

}  // namespace cb
