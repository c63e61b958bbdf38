/*
 * Filters what setInt, setFloat and set hand to the derived store's write; a refused key keeps its
 * old value.
 */
#include "platform/core/PrefStore.h"

#include "platform/core/Log.h"

#include <cmath>

namespace cb {

void PrefStore::set(std::string_view key, PrefValue value) {
    if (value.isFloat() && std::isnan(*value.floatValue())) {
        Log::warning("prefs: refused to store NaN under \"", key, "\"");
        return;
    }
    write(key, value);
}

}  // namespace cb
