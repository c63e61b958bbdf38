#pragma once
// Asks for one interstitial advert each time its object becomes active (through the consent
// gate), so a scene can put it on any panel.

#include "platform/core/Component.h"

namespace cb {

class ShowIntersetial : public Component {
public:
    void onEnabled() override;
};

}  // namespace cb
