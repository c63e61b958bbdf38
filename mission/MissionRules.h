#pragma once
// What both mission directors do alike: the unlock rule, the coin payment, typing the mission
// text, arming characters by their component classes, and the dialogue step.
//
// - Saved values are used whatever their size or sign: sums saturate at the int range instead
//   of overflowing.
// - Lists and references go through checked access: a miss logs one line naming the director's
//   field and index, and the step is skipped.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/CheckedAccess.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace cb {

class PrefStore;
class SceneObject;
class Text;

namespace progress {
inline constexpr const char* kMission = "Mission1";
inline constexpr const char* kCurrency = "Total_Currency";
inline constexpr const char* kMode = "ModeNumber";
inline constexpr const char* kUnlockMode = "UnlockMode";
inline constexpr const char* kSound = "sound";
}  // namespace progress

namespace mission {

// Seconds of scaled game time between two typed characters of a mission text.
inline constexpr double kTypingStep = 0.0125;
inline constexpr int kCoinsPerSuccess = 100;

int saturatingAdd(int value, int step);
// "Mission1" (0 when absent) rises by one when `index` is not less than it.
void applyUnlockRule(PrefStore& prefs, int index);
// The same rule for a director that has already raised the level index to `next`: "Mission1"
// rises by one only while `next` is beyond it, so winning the last won level again unlocks
// nothing more, and it never goes down.
void applyUnlockRuleAfterRaise(PrefStore& prefs, int next);
// "Total_Currency" (0 when absent) rises by `amount`.
void payCoins(PrefStore& prefs, int amount);

// Appends `text` to the label one character (a whole UTF-8 sequence) at a time, waiting
// kTypingStep of scaled game time after each. The text is the routine's own copy.
Routine typeText(Ref<Text> label, std::string text);

// Enables the first component of the registered class `className` on `object`; false (and one
// log line naming the director and the object) when there is none.
bool enableByClass(const Component& director, SceneObject& object, std::string_view className);

// Makes the object active or inactive; an empty reference logs one line naming `field`.
void setActive(const Component& director, const Ref<SceneObject>& ref, bool active, std::string_view field);
// The same for entry `index` of a list field.
void setEntryActive(const Component& director, const std::vector<Ref<SceneObject>>& list, int index, bool active,
                    std::string_view field);
// Every entry of the list, in order.
void setAllActive(const Component& director, const std::vector<Ref<SceneObject>>& list, bool active,
                  std::string_view field);
// Moves `who` to the marker's world position and gives it the marker's rotation.
void placeAt(const Component& director, const Ref<SceneObject>& who, SceneObject* marker, std::string_view whoField);

// The same steps by member: the object is the field `member` of `holder` (the asker itself, or
// the director a level object works on), named in a miss as the class registers it.
template <typename C, typename Owner>
void setActive(const Component& asker, const C& holder, Ref<SceneObject> Owner::*member, bool active) {
    if (SceneObject* object = refTarget(asker, holder, member)) object->setActive(active);
}
template <typename C, typename Owner> void setEntryActive(const Component& asker, const C& holder,
                                                          std::vector<Ref<SceneObject>> Owner::*member, int index,
                                                          bool active) {
    if (SceneObject* object = listEntry(asker, holder, member, index)) object->setActive(active);
}
template <typename C, typename Owner>
void setAllActive(const Component& asker, const C& holder, std::vector<Ref<SceneObject>> Owner::*member, bool active) {
    const int count = static_cast<int>((holder.*member).size());
    for (int i = 0; i < count; ++i) setEntryActive(asker, holder, member, i, active);
}
// And on the asker's own fields.
template <typename C, typename Owner> void setActive(const C& owner, Ref<SceneObject> Owner::*member, bool active) {
    setActive(owner, owner, member, active);
}
template <typename C, typename Owner>
void setEntryActive(const C& owner, std::vector<Ref<SceneObject>> Owner::*member, int index, bool active) {
    setEntryActive(owner, owner, member, index, active);
}
template <typename C, typename Owner>
void setAllActive(const C& owner, std::vector<Ref<SceneObject>> Owner::*member, bool active) {
    setAllActive(owner, owner, member, active);
}
template <typename C, typename Owner> void placeAt(const C& holder, Ref<SceneObject> Owner::*who, SceneObject* marker) {
    SceneObject* target = refTarget(holder, who);
    if (!target || !marker) return;
    target->transform().setPosition(marker->transform().position());
    target->transform().setRotation(marker->transform().rotation());
}

// One press of a dialogue's ok button. With c = counter and the dialogue's `lineCount` lines:
// c below the last step hides line c and shows line c + 1; at the last step (c = lineCount - 2)
// it also shows `next` and hides `ok`; past it nothing happens.
struct DialogueStep {
    const std::vector<Ref<SceneObject>>& lines;
    int lineCount;
    const Ref<SceneObject>& next;
    const Ref<SceneObject>& ok;
    std::string_view linesField;
    std::string_view nextField;
    std::string_view okField;
};
void stepDialogue(const Component& director, int& counter, const DialogueStep& step);
// The same step for a dialogue whose lines and buttons are fields of the director `C`.
template <typename C> void stepDialogue(const C& director, int& counter, std::vector<Ref<SceneObject>> C::*lines,
                                        int lineCount, Ref<SceneObject> C::*next, Ref<SceneObject> C::*ok) {
    const int c = counter;
    const int last = lineCount - 2;
    if (c < 0 || c > last) return;
    counter = c + 1;
    setEntryActive(director, lines, c, false);
    setEntryActive(director, lines, c + 1, true);
    if (c == last) {
        setActive(director, next, true);
        setActive(director, ok, false);
    }
}

}  // namespace mission
}  // namespace cb
