#pragma once
// A jail gate that starts open: "JailGateOpen" is set when the component first starts.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Animator;

class GateOpen : public Component {
public:
    Ref<Animator> Gateanim;

    void onStarted() override;
};

}  // namespace cb
