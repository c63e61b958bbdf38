/*
 * Registers the component's class name with no fields or operations.
 */
#include "level/DorOpenJail.h"

namespace cb {

namespace {
const bool registered = registerClass<DorOpenJail>("DorOpenJail", [](auto&) {});
}  // namespace

}  // namespace cb
