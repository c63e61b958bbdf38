#pragma once
// Checked access to the lists and references a scene fills in (characters, markers, level
// entries, a director's per-level lists), for every game folder: no hook reads past a list or
// through an empty reference.
//
// - `listEntry` returns the object named by entry `index` of `list`, or null when the list has
//   no such entry or the entry names nothing (its object is gone, or was never set).
// - A miss writes one warning naming the component, the field and the index; the caller skips
//   the step. Callers that look every frame pass `quiet` after the first report.
// - Each also takes the member itself (`refTarget(*this, &Director::Bag)`): the field's name is
//   then the one the class registers, looked up only to write a miss. With a second component
//   (`refTarget(*this, director, &Director::Bag)`) the field is that component's, and the line
//   names the asker and then the holder's class and field.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

template <typename T> T* listEntry(const Component& owner, const std::vector<Ref<T>>& list, int index,
                                   std::string_view field, bool quiet = false) {
    T* found = index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)].get()
                                                                           : nullptr;
    if (!found && !quiet)
        Log::warning(
            owner.object().path(), ": ", owner.className(), ".", field, "[", index, "] ",
            index >= 0 && static_cast<std::size_t>(index) < list.size() ? "names nothing" : "is not in the list",
            "; step skipped");
    return found;
}

// The same for a list of plain values; null on a miss.
template <typename T>
const T* listValue(const Component& owner, const std::vector<T>& list, int index, std::string_view field) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return &list[static_cast<std::size_t>(index)];
    Log::warning(owner.object().path(), ": ", owner.className(), ".", field, "[", index,
                 "] is not in the list; step skipped");
    return nullptr;
}

// A single reference field that must be set for a step; null (and one warning) when it is empty.
template <typename T>
T* refTarget(const Component& owner, const Ref<T>& ref, std::string_view field, bool quiet = false) {
    T* found = ref.get();
    if (!found && !quiet)
        Log::warning(owner.object().path(), ": ", owner.className(), ".", field, " names nothing; step skipped");
    return found;
}

// ---- the same, by member ------------------------------------------------------------------

// The name `holder`'s class registers for `member`, for a message.
template <typename V, typename Owner> std::string fieldNameOf(const Component& holder, V Owner::*member) {
    const ClassInfo* info = holder.classInfo();
    const FieldInfo* f = info ? info->fieldOf(member) : nullptr;
    return f ? f->name : std::string("(an unregistered field)");
}

// The field as `asker` names it in a message: its own, or "Holder.field" of another component.
template <typename V, typename Owner>
std::string fieldNameFor(const Component& asker, const Component& holder, V Owner::*member) {
    if (&asker == &holder) return fieldNameOf(holder, member);
    return std::string(holder.className()) + "." + fieldNameOf(holder, member);
}

template <typename C, typename Owner, typename T>
requires std::is_base_of_v<Owner, C> T* refTarget(const Component& asker, const C& holder, Ref<T> Owner::*member,
                                                  bool quiet = false) {
    const Ref<T>& ref = holder.*member;
    T* found = ref.get();
    if (!found && !quiet) refTarget(asker, ref, fieldNameFor(asker, holder, member));
    return found;
}
template <typename C, typename Owner, typename T>
requires std::is_base_of_v<Owner, C> T* refTarget(const C& owner, Ref<T> Owner::*member, bool quiet = false) {
    return refTarget(owner, owner, member, quiet);
}

template <typename C, typename Owner, typename T>
requires std::is_base_of_v<Owner, C> T* listEntry(const Component& asker, const C& holder,
                                                  std::vector<Ref<T>> Owner::*member, int index, bool quiet = false) {
    const std::vector<Ref<T>>& list = holder.*member;
    T* found = index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)].get()
                                                                           : nullptr;
    if (!found && !quiet) listEntry(asker, list, index, fieldNameFor(asker, holder, member));
    return found;
}
template <typename C, typename Owner, typename T>
requires std::is_base_of_v<Owner, C> T* listEntry(const C& owner, std::vector<Ref<T>> Owner::*member, int index,
                                                  bool quiet = false) {
    return listEntry(owner, owner, member, index, quiet);
}

template <typename C, typename Owner, typename T>
requires std::is_base_of_v<Owner, C>
const T* listValue(const C& owner, std::vector<T> Owner::*member, int index) {
    const std::vector<T>& list = owner.*member;
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return &list[static_cast<std::size_t>(index)];
    return listValue(owner, list, index, fieldNameOf(owner, member));
}

}  // namespace cb
