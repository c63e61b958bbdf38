/*
 * Registers the class by name, with no fields or operations.
 */
#include "frontend/small_banner.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

namespace {
const bool registered = registerClass<small_banner>("small_banner", [](auto&) {});
}  // namespace

}  // namespace cb
