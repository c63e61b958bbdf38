/*
 * Counts game time from each enabling and asks once for its object's destruction when the count
 * reaches stayTime_.
 */
#include "platform/kits/fps/CorpseCleaner.h"

#include "platform/core/Engine.h"

namespace cb {

const bool CorpseCleaner::registered_ =
    registerClass<CorpseCleaner>("CorpseCleaner", [](auto& c) { c.field("stayTime", &CorpseCleaner::stayTime_); });

void CorpseCleaner::onEnabled() { elapsed_ = 0.0f; }

void CorpseCleaner::onTick() {
    // Destruction is deferred, so a further tick must not ask again.
    if (removing_) return;
    elapsed_ += engine().time().deltaTime();
    if (elapsed_ < stayTime_) return;
    removing_ = true;
    object().destroy();
}

}  // namespace cb
