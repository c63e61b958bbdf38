#pragma once
// Checked access to the lists and references a scene fills in (characters, markers, level
// entries, a director's per-level lists), for every game folder: no hook reads past a list or
// through an empty reference.
//
// - `listEntry` returns the object named by entry `index` of `list`, or null when the list has
//   no such entry or the entry names nothing (its object is gone, or was never set).
// - A miss writes one warning naming the component, the field and the index; the caller skips
//   the step. Callers that look every frame pass `quiet` after the first report.

#include <cstddef>
#include <string_view>
#include <vector>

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
const T* valueEntry(const Component& owner, const std::vector<T>& list, int index, std::string_view field) {
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return &list[static_cast<std::size_t>(index)];
    Log::warning(owner.object().path(), ": ", owner.className(), ".", field, "[", index,
                 "] is not in the list; step skipped");
    return nullptr;
}

// A single reference field that must be set for a step; null (and one warning) when it is empty.
template <typename T>
T* refField(const Component& owner, const Ref<T>& ref, std::string_view field, bool quiet = false) {
    T* found = ref.get();
    if (!found && !quiet)
        Log::warning(owner.object().path(), ": ", owner.className(), ".", field, " names nothing; step skipped");
    return found;
}

}  // namespace cb
