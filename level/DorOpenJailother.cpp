/*
 * Registers the component under its class name, with nothing to configure.
 */
#include "level/DorOpenJailother.h"

namespace cb {

namespace {
const bool registered = registerClass<DorOpenJailother>("DorOpenJailother", [](auto&) {});
}  // namespace

}  // namespace cb
