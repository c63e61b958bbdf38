/*
 * Turns one scenario command and its outcome into one line of JSON and flushes it to a borrowed
 * stream; with a null stream nothing is built.
 */
#include "app/scenario/TraceWriter.h"

#include <ostream>

#include "platform/core/Time.h"

namespace cb::scenario {

void TraceWriter::write(int line, const std::string& command, const Time& time, const Outcome& outcome,
                        const std::string& message) {
    if (!out_) return;
    std::string text = "{\"line\":" + std::to_string(line) + ",\"command\":" + jsonQuoted(command) +
                       ",\"frame\":" + std::to_string(time.frameCount()) + ",\"time\":" + fixed6(time.time()) +
                       ",\"realTime\":" + fixed6(time.realTime()) + ",\"result\":";
    // A good outcome gets no message key; of the others, only kScenarioFailed reads as "failed".
    if (outcome.good()) {
        text += "\"ok\"";
    } else {
        text += outcome.code == kScenarioFailed ? "\"failed\"" : "\"error\"";
        text += ",\"message\":" + jsonQuoted(message);
    }
    *out_ << text << "}\n";
    out_->flush();
}

}  // namespace cb::scenario
