#pragma once
// A plain loading screen: 3 s of game time after start-up, `wait` loads build index 1 directly.

#include "platform/core/Component.h"

namespace cb {

class LOADING : public Component {
public:
    void onStarted() override;
    void wait();
};

}  // namespace cb
