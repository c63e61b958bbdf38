/*
 * Reveals a line step by step in a coroutine, then schedules the hiding of its object.
 */
#include "frontend/LineTyper.h"

#include "frontend/TextCharacters.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace cb {

Routine LineTyper::ShowText() {
    const std::size_t n = TextCharacters::count(fullText);
    bool warned = false;
    // The bound is inclusive: "abc" takes four steps, "", "a", "ab" and "abc", each followed by a
    // pause, so the full line also gets its `delay`.
    for (std::size_t i = 0; i <= n; ++i) {
        currentText = TextCharacters::first(fullText, i);
        if (Text* label = getComponent<Text>()) {
            label->setText(currentText);
        } else if (!warned) {
            Log::warning(object().path(), ": ", className(), " has no text label on its object");
            warned = true;
        }
        co_await waitSeconds(delay);
    }
    invoke(kHideAfterSeconds, [this] { wait(); });
}

void LineTyper::wait() { object().setActive(false); }

}  // namespace cb
