#include "app/scenario/ScenarioRunner.h"

#include "app/scenario/CommandRunner.h"
#include "app/scenario/ExpectationChecker.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/TraceWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

using namespace scenario;

namespace {

std::string messageOf(const Command& command, const Outcome& o) {
    return "expected " + (o.expected.empty() ? command.text : o.expected) + ", got " + o.got;
}

}  // namespace

ScenarioRunner::ScenarioRunner(Engine& engine, PrefStore& prefs) : engine_(engine), prefs_(prefs) {}

ScenarioResult ScenarioRunner::run(const Script& script) {
    LogCapture log(true);
    RefResolver refs(engine_);
    ExpectationChecker checks(engine_, prefs_, refs, log);
    CommandRunner commands(engine_, prefs_, refs, checks, log);
    TraceWriter trace(trace_);

    ScenarioResult result;
    auto stop = [&](const Command& command, const Outcome& o) {
        result.exitCode = o.code;
        result.line = command.line;
        result.message = script.file + ":" + std::to_string(command.line) + ": " + messageOf(command, o);
        return result;
    };
    for (const Command& command : script.commands) {
        if (Outcome o = commands.validate(command); !o.good()) return stop(command, o);
    }
    for (const Command& command : script.commands) {
        Outcome o = commands.run(command);
        ++result.commandsRun;
        trace.write(command.line, command.text, engine_.time(), o, o.good() ? std::string() : messageOf(command, o));
        if (!o.good()) return stop(command, o);
    }
    return result;
}

}  // namespace cb
