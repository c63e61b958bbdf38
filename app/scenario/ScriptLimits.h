#pragma once
// Limits on what a scenario script may be, in the spirit of the content limits: a script is read
// whole before anything runs, so a huge file (or a device that never ends) would otherwise cost
// unbounded memory first. A script over a limit is refused with a located error.

#include <cstddef>

namespace cb::script_limits {

inline constexpr std::size_t kMaxScriptBytes = 1u << 20;  // far beyond any walkthrough
inline constexpr std::size_t kMaxLineBytes = 4096;        // a command with the longest dialogue text
inline constexpr int kMaxDoDepth = 16;                    // `do` inside definitions done by `do`
inline constexpr std::size_t kMaxCommandsRun = 1u << 20;  // commands a script runs, definitions expanded
inline constexpr std::size_t kMaxShownBytes = 80;         // of one word echoed in a message
// What a failure expected (a command line, with what it names) and a file's name are shown whole,
// escaped, up to these.
inline constexpr std::size_t kMaxExpectedShownBytes = 2 * kMaxLineBytes;
inline constexpr std::size_t kMaxShownPathBytes = 4096;

}  // namespace cb::script_limits
