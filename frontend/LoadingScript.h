#pragma once
// A plain loading screen: a routine waits 5 s of game time after start-up, then loads build
// index 1 directly.

#include "platform/core/Component.h"

namespace cb {

class LoadingScript : public Component {
public:
    void onStarted() override;

private:
    Routine waitThenLoad();
};

}  // namespace cb
