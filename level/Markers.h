#pragma once
// Components the scenes carry for their editor roles only; no behaviour.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class skipbutton : public Component {};
class Snatching : public Component {};
class StoneBreak : public Component {};
class Kinematic_true : public Component {};

}  // namespace cb
