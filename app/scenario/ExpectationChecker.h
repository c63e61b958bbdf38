#pragma once
// The expectations of a scenario script (`expect CLAUSE`, and the conditions of `until`),
// checked against the engine, the store and what the run has recorded.
//
// - A clause that holds is ok; one that does not is a failure (exit 1) whose `got` says what was
//   there; a clause that cannot be judged (a service this run lacks, a field of the wrong type)
//   is unusable (exit 2).
// - `not CLAUSE` holds when CLAUSE is judged and does not hold. A reference that names nothing
//   makes both fail: a mistyped path never passes as "not there".
// - Counts of events, interstitials and log lines run from the start of the run or the last
//   `forget`; `time` is game time since the checker was made (the run began).
// - `drawn` and `seen` judge what a window would show now: the drawing view of the scene, and
//   the camera a person sees through; their `got` names what stood in the way.

#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioValues.h"
#include "app/scenario/ScriptParser.h"
#include "platform/render/DrawView.h"

namespace cb {
class Engine;
class LogCapture;
class PrefStore;
class SceneObject;
}  // namespace cb

namespace cb::scenario {

class ExpectationChecker {
public:
    // All outlive the checker. `log` holds the run's log lines.
    ExpectationChecker(Engine& engine, PrefStore& prefs, RefResolver& refs, const LogCapture& log);

    Outcome check(const Expectation& e);

private:
    // The clause without its `not`.
    Outcome judge(const Expectation& e);
    template <typename Read> Outcome numberOf(const Expectation& e, WidgetKind kind, Read read);
    Outcome logLine(const std::string& substring) const;
    // What a person reads: a widget on the object or below it shows (a text with something in
    // it, a picture with colour), inside the screen, its middle under no picture drawn later.
    Outcome drawn(const SceneObject& object);
    // What a person must see: the object's middle (or its origin) inside the view camera's view
    // (see ViewCamera.h; the screen's 16:9 shape), with no solid collider between.
    Outcome seen(const SceneObject& object);

    Engine& engine_;
    PrefStore& prefs_;
    RefResolver& refs_;
    const LogCapture& log_;
    double startTime_;
    DrawView view_;
};

}  // namespace cb::scenario
