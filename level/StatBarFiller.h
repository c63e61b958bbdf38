#pragma once
// A character's four stat bars grow from empty to their limits, a bar taking 3 s of game time
// from 0 to 1 (it stops at or just past its limit); switched off, the bars empty again so they
// grow anew the next time they are shown.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Image;

class SpecsFiller : public Component {
public:
    Ref<Image> Health, Speed, PunchPower, Running;
    float HealthLimit = 0, SpeedLimit = 0, PunchPowerLimit = 0, RunningLimit = 0;

    void onTick() override;
    void onDisabled() override;
};

}  // namespace cb
