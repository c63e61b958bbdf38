/*
 * Turns an optional path into either an open store or a refusal sentence, never both. An empty or
 * missing path is refused before any store is constructed; after that the store's own refusal()
 * decides.
 */
#include "platform/prefs/PrefStoreOpening.h"

#include "platform/core/Log.h"
#include "platform/services/DataFolder.h"

#include <system_error>

namespace cb {

namespace fs = std::filesystem;

namespace {

// Both names lead to the same place (links and dot segments resolved; neither need exist).
bool samePlace(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const fs::path left = fs::weakly_canonical(a, ec);
    // A path that cannot be resolved counts as different, so the stricter chosen-path checks
    // apply.
    if (ec) return false;
    const fs::path right = fs::weakly_canonical(b, ec);
    return !ec && left == right;
}

}  // namespace

OpenedPrefStore openPrefStore(const std::optional<fs::path>& chosen, SqlitePrefStore::Options options) {
    OpenedPrefStore opened;
    const auto expected = SqlitePrefStore::defaultPath();
    if (chosen && chosen->empty()) {
        opened.refusal = "the preference store path is empty; give --prefs a file name";
        return opened;
    }
    if (!chosen && !expected) {
        opened.refusal = std::string("no place to save progress: ") + kNoDataFolder +
                         "; give --prefs PATH, or set XDG_DATA_HOME or HOME";
        return opened;
    }
    const fs::path path = chosen ? *chosen : *expected;
    // Without a data folder, any chosen path gives true. Set before the constructor call, which
    // already opens the file by this rule.
    options.chosenPath = chosen && !(expected && samePlace(*chosen, *expected));
    auto store = std::make_shared<SqlitePrefStore>(path, std::move(options));
    // Returning here destroys the refused store and leaves opened.store null.
    if (!store->refusal().empty()) {
        opened.refusal = store->refusal();
        return opened;
    }
    if (store->isPersistent()) Log::info("prefs: progress is saved in \"", path.string(), "\"");
    opened.store = std::move(store);
    return opened;
}

}  // namespace cb
