#pragma once
// `cellblock run`: plays a scenario script against the engine, headless, and checks what it expects.
//
// - Exit codes: 0 when every expectation held; 1 at the first that failed (or an input that could
//   not be given: a button that cannot be tapped); 2 when the script or the content cannot be used
//   (a bad line, an unknown class, field or operation, a missing file, a service this build lacks).
//   The message reads `FILE:LINE: expected WHAT, got WHAT`; the run stops there.
// - References resolve when their command runs, against the loaded scene. `until` treats a
//   reference that names nothing yet as a condition that does not hold.
// - Time is the engine's: frames run with the fixed delta (1/fps), so "real time" in `wait`,
//   `until ... within` and the trace is the run's own clock, never the wall clock. The same script
//   with the same seed and content gives the same trace, byte for byte.
// - Trace: one JSON object a line per command run, keys in this order: "line", "command",
//   "frame", "time", "realTime" (seconds, six decimals), "result" ("ok", "failed" or "error") and,
//   when not ok, "message".
// - Numbers compare equal within 1e-4 unless the command gives a tolerance.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/scenario/ScriptParser.h"

namespace cb {

class Engine;
class PrefStore;

struct ScenarioOptions {
    std::string script;                          // FILE.cbs
    std::optional<std::filesystem::path> prefs;  // --prefs: this store, kept; else a fresh one in memory
    std::optional<std::filesystem::path> trace;  // --trace OUT.jsonl
    double fps = 60;                             // --fps: frames per second of the run's clock
    std::uint64_t seed = 0;                      // --seed: the run's random generator
    std::filesystem::path contentRoot;           // empty: ContentLibrary::defaultRoot()
};

enum ScenarioExit : int { kScenarioPassed = 0, kScenarioFailed = 1, kScenarioUnusable = 2 };

struct ScenarioResult {
    int exitCode = kScenarioPassed;
    int line = 0;         // of the command that stopped the run
    std::string message;  // `FILE:LINE: expected WHAT, got WHAT`; empty when passed
    std::size_t commandsRun = 0;
};

class ScenarioRunner {
public:
    // The engine has a ContentLibrary installed (for `start`; a GameHost's engine has) and `prefs`
    // is the store the game was given; both outlive the runner.
    ScenarioRunner(Engine& engine, PrefStore& prefs);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Where the trace goes (null: nowhere). Not owned.
    void setTrace(std::ostream* trace) { trace_ = trace; }

    // Runs the script from its first command. Log lines and service records count from here.
    ScenarioResult run(const scenario::Script& script);

private:
    class Run;
    Engine& engine_;
    PrefStore& prefs_;
    std::ostream* trace_ = nullptr;
};

// The whole of `cellblock run`: reads the script, starts the game through the GameHost (the
// store it names or one in memory, events in memory), runs, writes the trace. Failures go to `err`, a one-line summary of a pass to `out`.
// Returns the exit code.
int runScenarioFile(const ScenarioOptions& options);
int runScenarioFile(const ScenarioOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cb
