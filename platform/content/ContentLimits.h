#pragma once
// Limits on what a content file may be. The JSON library sets none of its own, and a file that
// is huge or nested without end would otherwise cost unbounded time and memory (or the stack)
// before any check of ours could run. A file over a limit is refused with a located error.

#include <cstddef>
#include <cstdint>

namespace cb::content_limits {

inline constexpr std::size_t kMaxFileBytes = 8u << 20;  // far beyond any hand-written level
inline constexpr int kMaxDepth = 64;                    // objects and arrays nested in one another
inline constexpr int kMaxIncludeDepth = 16;             // scene files including scene files

// What one build may make in all. Includes and template instances multiply: a few small files
// that each include the next four times, or templates that each hold four of the next, would
// otherwise grow without bound before any single file looked wrong. The bounds sit far above the
// largest scene the game has.
inline constexpr std::size_t kMaxBuildObjects = 50000;  // objects one build makes, instances and includes counted
inline constexpr std::uintmax_t kMaxIncludedBytes = 16u << 20;  // the files one scene includes, counted each time
inline constexpr int kMaxTemplateNesting = 32;                  // templates instancing templates, one inside another

// Objects spawning may fill the running scene up to: a spawner in the template it spawns (or a
// ring of them) makes copies without end, and past this each spawn is refused.
inline constexpr std::size_t kMaxSpawnedSceneObjects = 100000;

}  // namespace cb::content_limits
