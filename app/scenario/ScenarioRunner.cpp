#include "app/scenario/ScenarioRunner.h"

#include "app/scenario/CommandRunner.h"
#include "app/scenario/ExpectationChecker.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/TraceWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MessageText.h"

namespace cb {

using namespace scenario;

namespace {

// Both halves hold outside text: what was expected is the script's own (the command, the
// references it names), what was got names the content's objects and texts. Each goes through the
// message helper here, once, so a control sequence in either shows as escapes and never works the
// terminal; what was got keeps the lines it is laid out in (a log, a list of problems). Text
// escaped where it was read passes through unchanged.
std::string shownLines(std::string_view text) {
    std::string out;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find('\n', from);
        out += textForMessage(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from),
                              script_limits::kMaxExpectedShownBytes);
        if (end == std::string_view::npos) return out;
        out += '\n';
        from = end + 1;
    }
}

std::string messageOf(const Command& command, const Outcome& o) {
    return "expected " +
           textForMessage(o.expected.empty() ? command.text : o.expected, script_limits::kMaxExpectedShownBytes) +
           ", got " + shownLines(o.got);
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
    std::string doneFrom;  // where the command that stopped the run was done from, inside out
    auto stop = [&](const Command& command, const Outcome& o) {
        result.exitCode = o.code;
        result.line = command.line;
        result.message = shownFile(script.file) + ":" + std::to_string(command.line) + ": " + messageOf(command, o) +
                         (doneFrom.empty() ? "" : " (" + doneFrom + ")");
        return result;
    };

    // Every command is checked before the first one runs, those of definitions too.
    for (const Command& command : script.commands)
        if (Outcome o = commands.validate(command); !o.good()) return stop(command, o);
    for (const Definition& definition : script.definitions)
        for (const Command& command : definition.commands)
            if (Outcome o = commands.validate(command); !o.good()) return stop(command, o);

    // Runs a block of commands; on a failure, says which command failed and how.
    const Command* failed = nullptr;
    Outcome failure;
    auto runBlock = [&](auto& self, const std::vector<Command>& block) -> bool {
        for (const Command& command : block) {
            Outcome o;
            if (const Do* d = std::get_if<Do>(&command.body)) {
                if (d->definition >= script.definitions.size()) {
                    o = Outcome::unusable("a definition of " + d->name, "none in the script");
                } else if (!self(self, script.definitions[d->definition].commands)) {
                    doneFrom += (doneFrom.empty() ? "in " : "; in ") + d->name + ", done at line " +
                                std::to_string(command.line);
                    ++result.commandsRun;
                    trace.write(command.line, command.text, engine_.time(), failure,
                                "expected " + d->name + " to finish, got line " + std::to_string(failed->line) + ": " +
                                    messageOf(*failed, failure));
                    return false;
                }
            } else {
                o = commands.run(command);
            }
            ++result.commandsRun;
            trace.write(command.line, command.text, engine_.time(), o,
                        o.good() ? std::string() : messageOf(command, o));
            if (!o.good()) {
                failed = &command;
                failure = std::move(o);
                return false;
            }
        }
        return true;
    };
    if (!runBlock(runBlock, script.commands)) return stop(*failed, failure);
    return result;
}

}  // namespace cb
