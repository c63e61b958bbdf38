#pragma once
// A coin lying in an escape level: the player on foot ("Player") or the player's car
// ("CarCoin") takes it for 20 coins, with two effects, a sound and the coin icon for a second;
// the second director's coin label is refreshed when the icon goes, after the coin itself has
// gone. A coin pays once.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class CoinsCollection : public Component {
public:
    static constexpr int kCoinValue = 20;

    TemplateRef Particles;
    TemplateRef Particle1;
    ResourceRef coincollect;
    Ref<SceneObject> CoinPNG;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;

    void COinPngAnim();
};

}  // namespace cb
