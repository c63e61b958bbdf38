/*
 * Starts the inherited typing routine at start-up and registers the base class's fields and its
 * `wait` op under its own class name.
 */
#include "frontend/New_Type.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

namespace {
const bool registered = registerClass<New_Type>("New_Type", [](auto& c) {
    c.field("delay", &New_Type::delay)
        .field("fullText", &New_Type::fullText)
        .field("currentText", &New_Type::currentText);
    c.op("wait", &New_Type::wait);
});
}  // namespace

void New_Type::onStarted() { startRoutine(ShowText()); }

}  // namespace cb
