/*
 * Registers the canvas class with its one scene field, size.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

const bool Canvas::registered_ = registerClass<Canvas>("Canvas", [](auto& c) { c.field("size", &Canvas::size_); });

}  // namespace cb
