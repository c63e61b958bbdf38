/*
 * Holds the rules both directors apply to saved progress and to scene objects. The progress
 * functions read a saved number and write back a saturated sum; the object functions resolve a
 * reference and skip the step on a miss. setAllActive and stepDialogue go through setEntryActive,
 * so one missing entry does not stop the rest.
 */
#include "mission/MissionRules.h"

#include <limits>

#include "platform/core/CheckedAccess.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace cb::mission {

int saturatingAdd(int value, int step) {
    int sum = 0;
    if (!__builtin_add_overflow(value, step, &sum)) return sum;
    // A sum can overflow only in the direction of the step, so its sign picks the limit: maximum +
    // 1 stays at the maximum.
    return step > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

void applyUnlockRule(PrefStore& prefs, int index) {
    const int unlocked = prefs.getInt(progress::kMission);
    // With 3 saved, index 3 or 7 writes 4 and index 2 writes nothing.
    if (index >= unlocked) prefs.setInt(progress::kMission, saturatingAdd(unlocked, 1));
}

void applyUnlockRuleAfterRaise(PrefStore& prefs, int next) {
    const int unlocked = prefs.getInt(progress::kMission);
    // With 3 saved, winning level 2 gives `next` 3 and changes nothing; winning level 3 gives
    // `next` 4 and writes 4.
    if (next > unlocked) prefs.setInt(progress::kMission, saturatingAdd(unlocked, 1));
}

void payCoins(PrefStore& prefs, int amount) {
    prefs.setInt(progress::kCurrency, saturatingAdd(prefs.getInt(progress::kCurrency), amount));
}

namespace {
// The length of the UTF-8 sequence that starts at `text[at]`; a stray byte counts as one.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    // Starting one past `at` makes the length at least 1, so the loop in typeText moves on
    // whatever the byte.
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) ++end;
    return end - at;
}
}  // namespace

Routine typeText(Ref<Text> label, std::string text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(text, at);
        // Resolved again for each character, since the label may go away during a wait; the loop
        // then runs on without appending.
        if (Text* target = label.get()) target->append(std::string_view(text).substr(at, length));
        at += length;
        co_await waitSeconds(kTypingStep);
    }
}

bool enableByClass(const Component& director, SceneObject& object, std::string_view className) {
    if (Component* component = object.getComponent(className)) {
        component->setEnabled(true);
        return true;
    }
    Log::warning(director.object().path(), ": ", director.className(), ": ", object.path(), " has no ", className,
                 " to enable; step skipped");
    return false;
}

void setActive(const Component& director, const Ref<SceneObject>& ref, bool active, std::string_view field) {
    if (SceneObject* object = refTarget(director, ref, field)) object->setActive(active);
}

void setEntryActive(const Component& director, const std::vector<Ref<SceneObject>>& list, int index, bool active,
                    std::string_view field) {
    if (SceneObject* object = listEntry(director, list, index, field)) object->setActive(active);
}

void setAllActive(const Component& director, const std::vector<Ref<SceneObject>>& list, bool active,
                  std::string_view field) {
    for (int i = 0; i < static_cast<int>(list.size()); ++i) setEntryActive(director, list, i, active, field);
}

void placeAt(const Component& director, const Ref<SceneObject>& who, SceneObject* marker, std::string_view whoField) {
    SceneObject* target = refTarget(director, who, whoField);
    // An empty `who` has been logged by now, while a null marker is passed over in silence.
    if (!target || !marker) return;
    target->transform().setPosition(marker->transform().position());
    target->transform().setRotation(marker->transform().rotation());
}

void stepDialogue(const Component& director, int& counter, const DialogueStep& step) {
    const int c = counter;
    const int last = step.lineCount - 2;
    if (c < 0 || c > last) return;
    // Advances before the lines are switched and whether or not they exist, so a gap in the list
    // cannot hold the dialogue.
    counter = c + 1;
    setEntryActive(director, step.lines, c, false, step.linesField);
    setEntryActive(director, step.lines, c + 1, true, step.linesField);
    if (c == last) {
        setActive(director, step.next, true, step.nextField);
        setActive(director, step.ok, false, step.okField);
    }
}

}  // namespace cb::mission
