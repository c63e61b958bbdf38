#pragma once
// Limits on what a content file may be. The JSON library sets none of its own, and a file that
// is huge or nested without end would otherwise cost unbounded time and memory (or the stack)
// before any check of ours could run. A file over a limit is refused with a located error.

#include <cstddef>

namespace cb::content_limits {

inline constexpr std::size_t kMaxFileBytes = 8u << 20;  // far beyond any hand-written level
inline constexpr int kMaxDepth = 64;                    // objects and arrays nested in one another
inline constexpr int kMaxIncludeDepth = 16;             // scene files including scene files

}  // namespace cb::content_limits
