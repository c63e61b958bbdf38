/*
 * Registers the label's two fields and its one operation under the class name "Text".
 */
#include "platform/ui/Text.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

const bool Text::registered_ = registerClass<Text>("Text", [](auto& c) {
    c.field("text", &Text::text_);
    c.field("color", &Text::color_);
    c.op("setText", &Text::setText);
});

}  // namespace cb
