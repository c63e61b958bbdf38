#pragma once
// The commands of a scenario script, one at a time: set-up, time, input and expectations.
//
// - `validate` checks a command before the run starts (classes, fields, operations), so an
//   unusable script stops before its first frame.
// - `run` carries the command out against the engine; time only moves in `frames`, `wait` and
//   `until`, always by whole frames of the engine's fixed delta.
// - `walk-to`, `drive-to`, `fight` and `shoot` play through PlayerPilot, which steers the player by its input.
// - `do` is not run here: ScenarioRunner runs the definition's commands, one by one, through
//   `run`.

#include "app/scenario/ExpectationChecker.h"
#include "app/scenario/PlayerPilot.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioValues.h"
#include "app/scenario/ScriptParser.h"

namespace cb {
class Engine;
class LogCapture;
class PrefStore;
}  // namespace cb

namespace cb::scenario {

class CommandRunner {
public:
    // All outlive the runner. `log` holds the run's log lines (`forget` clears it).
    CommandRunner(Engine& engine, PrefStore& prefs, RefResolver& refs, ExpectationChecker& checks, LogCapture& log)
        : engine_(engine), prefs_(prefs), refs_(refs), checks_(checks), log_(log), pilot_(engine, refs) {}

    Outcome validate(const Command& command) const;
    Outcome run(const Command& command);

private:
    Outcome exec(const PrefsClear&);
    Outcome exec(const PrefsSet& c);
    Outcome exec(const SetLevel& c);
    Outcome exec(const SetSeed& c);
    Outcome exec(const SetFps& c);
    Outcome exec(const Start& c);
    Outcome exec(const Forget&);
    Outcome exec(const Frames& c);
    Outcome exec(const Wait& c);
    Outcome exec(const Until& c);
    Outcome exec(const TimeScale& c);
    Outcome exec(const Tap& c);
    Outcome exec(const TapOp& c);
    Outcome exec(const Slide& c);
    Outcome exec(const Call& c);
    Outcome exec(const SetField& c);
    Outcome exec(const Touch& c);
    Outcome exec(const Move& c);
    Outcome exec(const Key& c);
    Outcome exec(const Drag& c);
    Outcome exec(const Activate& c);
    Outcome exec(const Expect& c);
    Outcome exec(const WalkTo& c) { return pilot_.walkTo(c); }
    Outcome exec(const DriveTo& c) { return pilot_.driveTo(c); }
    Outcome exec(const Fight& c) { return pilot_.fight(c); }
    Outcome exec(const Shoot& c) { return pilot_.shoot(c); }
    Outcome exec(const Do& c);

    Engine& engine_;
    PrefStore& prefs_;
    RefResolver& refs_;
    ExpectationChecker& checks_;
    LogCapture& log_;
    PlayerPilot pilot_;
};

}  // namespace cb::scenario
