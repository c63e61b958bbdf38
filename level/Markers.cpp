// Components the scenes carry for their editor roles only: they have no behaviour of their own.
#include "level/Markers.h"

namespace cb {

namespace {
const bool registeredSkip = registerClass<skipbutton>("skipbutton", [](auto&) {});
const bool registeredSnatching = registerClass<Snatching>("Snatching", [](auto&) {});
const bool registeredStone = registerClass<StoneBreak>("StoneBreak", [](auto&) {});
const bool registeredKinematic = registerClass<Kinematic_true>("Kinematic_true", [](auto&) {});
}  // namespace

}  // namespace cb
