#pragma once
// A jail door marker without behaviour of its own (its animation is content).

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class DorOpenJail : public Component {};

}  // namespace cb
