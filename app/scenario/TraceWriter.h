#pragma once
// The trace of a scenario run (`--trace OUT.jsonl`): one JSON object a line per command run,
// keys in this order: "line", "command", "frame", "time", "realTime" (seconds, six decimals),
// "result" ("ok", "failed" or "error") and, when not ok, "message". Each line is flushed as it is
// written, so a run that dies keeps the trace up to its last command.

#include <iosfwd>
#include <string>

#include "app/scenario/ScenarioValues.h"

namespace cb {
class Time;
}  // namespace cb

namespace cb::scenario {

class TraceWriter {
public:
    // Null: the trace goes nowhere. Not owned.
    explicit TraceWriter(std::ostream* out) : out_(out) {}

    // `message` is the line's "expected ..., got ..." text when the command did not hold.
    void write(int line, const std::string& command, const Time& time, const Outcome& outcome,
               const std::string& message);

private:
    std::ostream* out_;
};

}  // namespace cb::scenario
