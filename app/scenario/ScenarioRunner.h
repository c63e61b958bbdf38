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
// - Trace: see TraceWriter.h.
// - Numbers compare equal within 1e-4 unless the command gives a tolerance.
//
// The parts: RefResolver (references), CommandRunner (commands), ExpectationChecker
// (expectations), TraceWriter (the trace) and ScenarioProgram.h (the program around a run).

#include <cstddef>
#include <iosfwd>
#include <string>

#include "app/scenario/ScenarioValues.h"
#include "app/scenario/ScriptParser.h"

namespace cb {

class Engine;
class PrefStore;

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
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Where the trace goes (null: nowhere). Not owned.
    void setTrace(std::ostream* trace) { trace_ = trace; }

    // Runs the script from its first command. Log lines and service records count from here.
    ScenarioResult run(const scenario::Script& script);

private:
    Engine& engine_;
    PrefStore& prefs_;
    std::ostream* trace_ = nullptr;
};

}  // namespace cb
