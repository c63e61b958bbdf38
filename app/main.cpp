// cellblock: play the game, let the bot play it through, run a scenario script, check the content, print the content schema,
// lay out the content files.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

#include "app/AutoPlay.h"
#include "app/GameCommands.h"
#include "app/explore/ExploreCommand.h"
#ifdef CELLBLOCK_HAS_WINDOW
#include "app/window/WindowPlay.h"
#include "app/window/WindowWatch.h"
#include "platform/core/EngineSystem.h"
#endif
#include "app/RunRules.h"
#include "app/VersionText.h"
#include "app/map/MapCommand.h"
#include "app/scenario/ScenarioProgram.h"

namespace {

// Options follow the same rules as a script's own `fps`, `seed` and waits, read from the text as
// written: the library's own reading takes "nan", wraps "-1" and reads "010" as octal.
std::string shown(const std::string& text) { return text.size() <= 40 ? text : text.substr(0, 40) + "..."; }

// Builds a check that CLI11 runs on an option's raw text before converting it; an empty result
// accepts the text and anything else becomes the error. `problem` follows the same convention: it
// returns the range it expected, or nothing when the value fits. With speedProblem and "a speed",
// the text 2000 gives "expected a speed from 0.01 to 1000, got 2000". The lambda holds copies of
// both arguments because the validator outlives this call.
CLI::Validator numberRule(std::string (*problem)(double), const std::string& what) {
    return CLI::Validator(
        [problem, what](std::string& text) -> std::string {
            auto v = cb::run_rules::parseDecimal(text);
            std::string expected = v ? problem(*v) : "(a decimal number)";
            return expected.empty() ? std::string() : "expected " + what + " " + expected + ", got " + shown(text);
        },
        "NUMBER");
}

// Slower than a hundredth a frame stands still on the screen; beyond a thousand the window shows
// nothing to follow.
std::string speedProblem(double speed) {
    // Both ends are allowed, so 0.01 and 1000 pass.
    return std::isfinite(speed) && speed >= 0.01 && speed <= 1000 ? std::string() : "from 0.01 to 1000";
}

// Seeds are checked as text instead of through numberRule: a double holds whole numbers exactly
// only up to 2^53, so a larger 64-bit seed could lose its low digits on the way.
const CLI::Validator kSeedRule(
    [](std::string& text) -> std::string {
        std::string expected = cb::run_rules::seedProblem(text);
        return expected.empty() ? std::string() : "expected " + expected + ", got " + shown(text);
    },
    "SEED");

}  // namespace

// Declares the subcommands, parses, then hands over to the one that was chosen and returns its
// status. CLI11 keeps references to the variables bound by add_option and add_flag, so these
// locals have to stay in scope until the parse is done, and their values mean nothing before it.
int main(int argc, char** argv) {
    CLI::App app{"Cellblock"};
    // Exactly one subcommand: a bare `cellblock` is a parse error and ends with status 2.
    app.require_subcommand(1);
    app.set_version_flag("--version", cb::versionText, "print the version and where the content is found");
    const CLI::Validator fpsRule = numberRule(cb::run_rules::fpsProblem, "frames per second");

    cb::PlayOptions play;
    // The seed stays a string through the parse. It is turned into a number afterwards, and an
    // empty string tells that no --seed was given. The `run` and `autoplay` seeds work the same
    // way.
    std::string playSeed;
    auto* playCommand = app.add_subcommand("play", "play from the start-up scene");
    playCommand->add_option("--prefs", play.prefs, "the preference store to use");
    playCommand->add_option("--analytics", play.analytics, "append analytics events here (else beside the store)");
    playCommand->add_option("--seconds", play.seconds, "how long to play (headless: 10 when not given)")
        ->check(numberRule(cb::run_rules::secondsProblem, "seconds"));
    auto* terminalFlag = playCommand->add_flag("--terminal", play.terminal, "play in the terminal even with a display");
    // Giving both flags is a parse error, so `play` never has to choose between them.
    playCommand->add_flag("--headless", play.headless, "no front end: log the scenes reached")->excludes(terminalFlag);
    playCommand->add_option("--fps", play.fps, "frames per second")->check(fpsRule);
    playCommand->add_option("--seed", playSeed, "the random seed")->check(kSeedRule);
    auto* recordOption =
        playCommand->add_option("--record", play.record, "write the session here as a scenario script (.cbs)");
    // `needs` makes --force without --record a parse error instead of a flag that is silently
    // ignored.
    playCommand->add_flag("--force", play.force, "with --record: replace a file that is there")->needs(recordOption);
    playCommand->add_option("--trace", play.trace, "with --record: write the trace `run` writes for it here")
        ->needs(recordOption);
    // A session whose content changes under it cannot be played back from its input alone.
    playCommand->add_flag("--watch", play.watch, "reload content files in the window as they change")
        ->excludes(recordOption);

    cb::ScenarioOptions scenario;
    // Kept apart from scenario.fps so that a rate nobody asked for is never written there; the
    // option's count decides that after the parse.
    double runFps = 0;
    std::string runSeed;
    auto* runCommand = app.add_subcommand("run", "play a scenario script headless and check what it expects");
    runCommand->add_option("script", scenario.script, "the script (.cbs)")->required();
    runCommand->add_option("--prefs", scenario.prefs, "a preference store to use and keep");
    runCommand->add_option("--trace", scenario.trace, "write a JSON line per command here");
    auto* runFpsOption = runCommand->add_option("--fps", runFps, "frames per second")->check(fpsRule);
    runCommand->add_option("--seed", runSeed, "the random seed")->check(kSeedRule);

    cb::AutoPlayOptions autoplay;
    std::string autoplaySeed, autoplayTrace, autoplayPrefs, autoplayWalkthroughs;
    bool autoplayWindow = false;
    double autoplaySpeed = 1;
    auto* autoplayCommand =
        app.add_subcommand("autoplay", "play every level of both campaigns through the buttons and the walkthroughs");
    autoplayCommand->add_option("--seed", autoplaySeed, "the random seed")->check(kSeedRule);
    autoplayCommand->add_option("--prefs", autoplayPrefs, "a preference store to use and keep (else a fresh one)");
    autoplayCommand->add_option("--fps", autoplay.fps, "frames per second")->check(fpsRule);
    autoplayCommand->add_option("--trace", autoplayTrace, "write a JSON line per command here");
    auto* watchFlag = autoplayCommand->add_flag("--window", autoplayWindow, "watch the run in a window");
    autoplayCommand->add_option("--speed", autoplaySpeed, "with --window: times real speed")
        ->check(numberRule(speedProblem, "a speed"))
        ->needs(watchFlag);
    autoplayCommand->add_option("--walkthroughs", autoplayWalkthroughs,
                                "the folder of walkthroughs (else the content's)");

    // Registers `explore` with the others before the parse. The returned object has to be kept
    // until the end of main, as it is asked below whether its command was chosen and then runs it.
    const auto exploreCommand = cb::addExploreCommand(app);
    app.add_subcommand("validate", "check every scene, template and resource");
    app.add_subcommand("schema", "print the JSON Schema of scene files");
    bool formatCheck = false;
    std::vector<std::string> formatFiles;
    auto* fmtCommand = app.add_subcommand("fmt", "write every content file in the one content layout");
    fmtCommand->add_flag("--check", formatCheck, "write nothing; fail when a file is not in the layout");
    fmtCommand->add_option("files", formatFiles, "only these files");

    cb::levelmap::MapOptions map;
    auto* mapCommand =
        app.add_subcommand("map", "draw a level from above, with --walkthrough the way its walkthrough went");
    mapCommand->add_option("level", map.level, "story-00 ... story-20, escape-0 ... escape-9")->required();
    mapCommand->add_option("--png", map.png, "the picture to write (else LEVEL-map.png here)");
    mapCommand->add_flag("--walkthrough", map.walkthrough, "play the level's walkthrough and draw the way it went");

    try {
        // CLI11 also reports --help and --version by throwing a kind of ParseError; for those
        // `exit` prints the text and returns 0, which is why the handler tells 0 from the rest.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // The library prints what it refused; its own codes (105, 106, ...) would say nothing a
        // caller could rely on, so every refusal of unusable input is the program's one status.
        return app.exit(e) == 0 ? 0 : 2;
    }
    // A subcommand converts to true once the command line has named it.
    if (*playCommand) {
        if (!playSeed.empty()) play.seed = cb::run_rules::parseSeed(playSeed).value_or(0);
#ifdef CELLBLOCK_HAS_WINDOW
        // Set only in builds that have a window; elsewhere the member keeps what PlayOptions gave
        // it.
        play.window = cb::playInWindow;
#endif
        return cb::play(play);
    }
    if (*runCommand) {
        // Counts uses instead of comparing with 0, so scenario.fps changes only when --fps was
        // really on the command line.
        if (runFpsOption->count() > 0) scenario.fps = runFps;
        if (!runSeed.empty()) scenario.seed = cb::run_rules::parseSeed(runSeed).value_or(0);
        return cb::runScenarioFile(scenario);
    }
    if (*autoplayCommand) {
        if (!autoplaySeed.empty()) autoplay.seed = cb::run_rules::parseSeed(autoplaySeed).value_or(0);
        // An absent option leaves its string empty, and the matching member then keeps its initial
        // value. The walkthroughs folder is passed on even when empty.
        if (!autoplayPrefs.empty()) autoplay.prefs = autoplayPrefs;
        if (!autoplayTrace.empty()) autoplay.trace = autoplayTrace;
        autoplay.walkthroughs = autoplayWalkthroughs;
        if (autoplayWindow) {
#ifdef CELLBLOCK_HAS_WINDOW
            // The speed is captured by value, so the callback does not depend on this function's
            // local variable.
            autoplay.watch = [autoplaySpeed](cb::Engine& engine, std::string& why) {
                return cb::watchInWindow(engine, autoplaySpeed, why);
            };
#else
            // The --window flag parses in every build, so a build without a window has to refuse
            // it here, with the same status as unusable options, rather than play on unseen.
            std::fputs("cellblock autoplay: this build has no window\n", stderr);
            return 2;
#endif
        }
        return cb::autoplay(autoplay);
    }
    if (exploreCommand->chosen()) return exploreCommand->run();
    if (app.got_subcommand("validate")) return cb::validateContent();
    if (app.got_subcommand("schema")) return cb::printSchema();
    if (*fmtCommand) return cb::formatContentFiles(formatCheck, formatFiles);
    if (*mapCommand) return cb::levelmap::drawLevelMap(map);
    // Each subcommand needs a branch above. One that is registered without a branch would parse,
    // do nothing and still report success here.
    return 0;
}
