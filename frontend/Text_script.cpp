/*
 * Moves the label's text into story at creation; a routine begun at start-up then feeds it back
 * piece by piece. Creation has to come first, since it both fills story and empties the label that
 * PlayText appends to.
 */
#include "frontend/Text_script.h"

#include "frontend/TextCharacters.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
const bool registered = registerClass<Text_script>("Text_script", [](auto& c) {
    c.field("txt", &Text_script::txt).field("story", &Text_script::story);
    c.op("Show_text", &Text_script::Show_text);
});
}  // namespace

void Text_script::onCreated() {
    Text* label = txt.get();
    if (!label) {
        Log::warning(object().path(), ": Text_script.txt is not set");
        return;
    }
    story = label->text();
    label->setText("");
}

void Text_script::onStarted() { Show_text(); }

void Text_script::Show_text() { startRoutine(PlayText()); }

Routine Text_script::PlayText() {
    for (std::size_t at = 0; at < story.size();) {
        const std::size_t length = TextCharacters::lengthAt(story, at);
        // The label is looked up again for each character, so if it goes away the loop keeps its
        // pace and appends nothing.
        if (Text* label = txt.get()) label->append(std::string_view(story).substr(at, length));
        at += length;
        co_await waitRealSeconds(kSecondsPerCharacter);
    }
}

}  // namespace cb
