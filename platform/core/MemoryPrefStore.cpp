/*
 * Keeps preferences in an ordered map; `write` and `clear` mark the store unsaved, and `commit`
 * just lowers that mark and counts the call.
 */
#include "platform/core/MemoryPrefStore.h"

namespace cb {

std::optional<PrefValue> MemoryPrefStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::pair<std::string, PrefValue>> MemoryPrefStore::entries() const {
    return {values_.begin(), values_.end()};
}

void MemoryPrefStore::clear() {
    values_.clear();
    unsaved_ = true;
}

void MemoryPrefStore::commit() {
    ++commits_;
    unsaved_ = false;
}

void MemoryPrefStore::write(std::string_view key, PrefValue value) {
    // One search serves both cases: it finds the key's entry or the spot where a new one belongs,
    // used as the insertion hint.
    const auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        it->second = value;
    } else {
        values_.emplace_hint(it, std::string(key), value);
    }
    unsaved_ = true;
}

}  // namespace cb
