/*
 * Runs one scenario script from options to exit code. The script is parsed, the frame rate
 * settled, the trace opened and the game host opened, in that order, and each of these steps can
 * end the run early with kScenarioUnusable and a message on `err`. Only then does a ScenarioRunner
 * play the commands on the host's engine and store. Afterwards the host is closed, the trace
 * finished, and the two results merged into one exit code.
 */
#include "app/scenario/ScenarioProgram.h"

#include <cmath>
#include <iostream>

#include "app/GameHost.h"
#include "app/RunRules.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/TraceFile.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace cb {

using namespace scenario;

namespace {

constexpr double kDefaultFps = 60;

}  // namespace

int runScenarioFile(const ScenarioOptions& options) { return runScenarioFile(options, std::cout, std::cerr); }

int runScenarioFile(const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    const std::string shown = shownFile(options.script);
    ParseResult parsed = parseScriptFile(options.script);
    if (!parsed.ok()) {
        for (const auto& e : parsed.errors) err << e.str() << '\n';
        return kScenarioUnusable;
    }
    if (options.fps) {
        // An empty text means the rate is acceptable. Only the command-line value is checked here,
        // before it is compared with the script's.
        if (std::string expected = run_rules::fpsProblem(*options.fps); !expected.empty()) {
            err << shown << ": expected --fps " << expected << ", got " << num(*options.fps) << '\n';
            return kScenarioUnusable;
        }
        const Script& script = parsed.script;
        if (script.fps && *script.fps != *options.fps) {
            const int line = script.commands.empty() ? 0 : script.commands.front().line;
            err << shown << ":" << line << ": expected --fps to agree with the script's fps " << num(*script.fps)
                << ", got --fps " << num(*options.fps) << '\n';
            return kScenarioUnusable;
        }
    }
    // After the check above, both values agree if both are given. With no `fps` in the script,
    // `--fps 30` gives 30; with neither, 60.
    const double fps = parsed.script.fps.value_or(options.fps.value_or(kDefaultFps));
    // The trace is checked first: a refused one leaves everything as it was, the store too.
    std::unique_ptr<TraceFile> trace;
    if (options.trace) {
        std::vector<std::filesystem::path> keep = {options.script};
        if (options.prefs)
            for (auto& file : SqlitePrefStore::filesOf(*options.prefs)) keep.push_back(std::move(file));
        std::string why;
        if (!(trace = TraceFile::create(*options.trace, keep, why))) {
            err << shown << ": " << why << '\n';
            return kScenarioUnusable;
        }
    }
    // A scripted run never touches the player's files unless told: its store is the one it names
    // or a fresh one in memory, and its events stay in memory.
    GameHostSettings settings;
    settings.contentRoot = options.contentRoot;
    settings.prefsFile = options.prefs;
    settings.fps = fps;
    settings.seed = options.seed;
    GameHostOpening opening = GameHost::open(settings);
    if (!opening.host && !opening.storeRefusal.empty()) {
        err << shown << ": " << opening.storeRefusal << '\n';
        return kScenarioUnusable;
    }
    if (!opening.host && !opening.contentRefusal.empty()) {
        err << options.script << ": " << opening.contentRefusal << '\n';
        return kScenarioUnusable;
    }
    // Neither refusal text was set, so the reason is the list of content errors. The default root
    // is worked out only for the message; the host was given the option as it stood.
    if (!opening.host) {
        const std::filesystem::path root =
            options.contentRoot.empty() ? ContentLibrary::defaultRoot() : options.contentRoot;
        const ContentErrors& contentErrors = opening.contentErrors;
        err << shown << ": expected usable content in " << shownFile(root.string()) << ", got " << contentErrors.size()
            << (contentErrors.size() == 1 ? " problem" : " problems") << '\n'
            << contentErrors.str();
        return kScenarioUnusable;
    }
    ScenarioResult result;
    {
        // The runner holds references to the host's engine and store, so its scope must close
        // before the host is reset.
        ScenarioRunner runner(opening.host->engine(), opening.host->prefs());
        runner.setTrace(trace ? &trace->stream() : nullptr);
        result = runner.run(parsed.script);
    }
    opening.host.reset();  // the store's last commit, before the verdict
    std::string traceProblem;
    const bool traced = !trace || trace->finish(traceProblem);
    if (result.exitCode != kScenarioPassed) {
        err << result.message << '\n';
    } else if (traced) {
        out << shown << ": passed, " << result.commandsRun << (result.commandsRun == 1 ? " command" : " commands")
            << '\n';
    }
    // A trace that cannot be finished turns a pass into exit 2 and suppresses the summary line. A
    // script that already failed keeps its own code, so 1 stays 1, with both messages printed.
    if (!traced) {
        err << shown << ": " << traceProblem << '\n';
        if (result.exitCode == kScenarioPassed) return kScenarioUnusable;
    }
    return result.exitCode;
}

}  // namespace cb
