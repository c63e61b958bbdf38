#pragma once
// The whole of `cellblock run`: reads the script, starts the game through the GameHost (the store
// it names or one in memory, events in memory), runs the script, writes the trace and reports.
//
// - Failures go to `err` as `FILE:LINE: expected WHAT, got WHAT` (or `FILE: what is wrong` for
//   the file as a whole); a pass prints one summary line to `out`.
// - Returns the exit code (see ScenarioRunner.h).
// - The run's frame rate is the script's `fps`, else `--fps`, else 60; `--fps` that contradicts the
//   script is refused (exit 2) rather than silently winning or losing.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace cb {

struct ScenarioOptions {
    std::string script;                          // FILE.cbs
    std::optional<std::filesystem::path> prefs;  // --prefs: this store, kept; else a fresh one in memory
    std::optional<std::filesystem::path> trace;  // --trace OUT.jsonl
    std::optional<double> fps;                   // --fps: frames per second of the run's clock; a script
                                                 // that says `fps N` must agree (default: its N, or 60)
    std::uint64_t seed = 0;                      // --seed: the run's random generator
    std::filesystem::path contentRoot;           // empty: the folder ContentLocator finds
};

int runScenarioFile(const ScenarioOptions& options);
int runScenarioFile(const ScenarioOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cb
