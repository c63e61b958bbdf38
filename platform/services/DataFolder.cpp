/*
 * Builds the path from the environment on each call, without checking that the folder exists or
 * creating it.
 */
#include "platform/services/DataFolder.h"

#include <cstdlib>

namespace cb {

namespace fs = std::filesystem;

std::optional<fs::path> dataFolder() {
    const auto absolute = [](const char* name) -> std::optional<fs::path> {
        const char* value = std::getenv(name);
        // An empty value is not an absolute path, so it counts as unset.
        if (value == nullptr || !fs::path(value).is_absolute()) return std::nullopt;
        return fs::path(value);
    };
    if (const auto dataHome = absolute("XDG_DATA_HOME")) return *dataHome / "cellblock";
    if (const auto home = absolute("HOME")) return *home / ".local" / "share" / "cellblock";
    return std::nullopt;
}

}  // namespace cb
