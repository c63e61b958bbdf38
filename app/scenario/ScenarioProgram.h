#pragma once
// The whole of `cellblock run`: reads the script, starts the game through the GameHost (the store
// it names or one in memory, events in memory), runs the script, writes the trace and reports.
//
// - Failures go to `err` as `FILE:LINE: expected WHAT, got WHAT` (or `FILE: what is wrong` for
//   the file as a whole); a pass prints one summary line to `out`.
// - Returns the exit code (see ScenarioRunner.h).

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
    double fps = 60;                             // --fps: frames per second of the run's clock
    std::uint64_t seed = 0;                      // --seed: the run's random generator
    std::filesystem::path contentRoot;           // empty: ContentLibrary::defaultRoot()
};

int runScenarioFile(const ScenarioOptions& options);
int runScenarioFile(const ScenarioOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cb
