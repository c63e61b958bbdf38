/*
 * Passes Recast's error messages on as warnings naming the mesh's source; other categories and
 * empty or null messages are dropped.
 */
#include "platform/nav/NavBuildContext.h"

#include "platform/core/Log.h"

namespace cb::nav {

void NavBuildContext::doLog(const rcLogCategory category, const char* message, const int length) {
    if (category != RC_LOG_ERROR || message == nullptr || length <= 0) return;
    Log::warning("navigation mesh of '", source_, "': ", std::string_view(message, static_cast<std::size_t>(length)));
}

}  // namespace cb::nav
