/*
 * Only starts the inherited ShowText on each activation; the typing, the registered fields and the
 * wait operation all come from LineTyper.
 */
#include "frontend/TypeWriterEffect.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

namespace {
const bool registered = registerClass<TypeWriterEffect>("TypeWriterEffect", [](auto& c) {
    c.field("delay", &TypeWriterEffect::delay)
        .field("fullText", &TypeWriterEffect::fullText)
        .field("currentText", &TypeWriterEffect::currentText);
    c.op("wait", &TypeWriterEffect::wait);
});
}  // namespace

void TypeWriterEffect::onEnabled() { startRoutine(ShowText()); }

}  // namespace cb
