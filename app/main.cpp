// cellblock: play the game, run a scenario script, check the content, print the content schema.
#include <CLI/CLI.hpp>

#include "app/GameCommands.h"
#ifdef CELLBLOCK_HAS_WINDOW
#include "app/window/WindowPlay.h"
#endif
#include "app/scenario/ScenarioRunner.h"

int main(int argc, char** argv) {
    CLI::App app{"Cellblock"};
    app.require_subcommand(1);

    cb::PlayOptions play;
    auto* playCommand = app.add_subcommand("play", "play from the start-up scene");
    playCommand->add_option("--prefs", play.prefs, "the preference store to use");
    playCommand->add_option("--seconds", play.seconds, "how long to play (headless: 10 when not given)");
    auto* terminalFlag = playCommand->add_flag("--terminal", play.terminal, "play in the terminal even with a display");
    playCommand->add_flag("--headless", play.headless, "no front end: log the scenes reached")->excludes(terminalFlag);
    playCommand->add_option("--fps", play.fps, "frames per second")->check(CLI::Range(1.0, 1000.0));
    playCommand->add_option("--seed", play.seed, "the random seed");

    cb::ScenarioOptions scenario;
    auto* runCommand = app.add_subcommand("run", "play a scenario script headless and check what it expects");
    runCommand->add_option("script", scenario.script, "the script (.cbs)")->required();
    runCommand->add_option("--prefs", scenario.prefs, "a preference store to use and keep");
    runCommand->add_option("--trace", scenario.trace, "write a JSON line per command here");
    runCommand->add_option("--fps", scenario.fps, "frames per second")->check(CLI::Range(1.0, 1000.0));
    runCommand->add_option("--seed", scenario.seed, "the random seed");

    app.add_subcommand("validate", "check every scene, template and resource");
    app.add_subcommand("schema", "print the JSON Schema of scene files");

    CLI11_PARSE(app, argc, argv);
    if (*playCommand) {
#ifdef CELLBLOCK_HAS_WINDOW
        play.window = cb::playInWindow;
#endif
        return cb::play(play);
    }
    if (*runCommand) return cb::runScenarioFile(scenario);
    if (app.got_subcommand("validate")) return cb::validateContent();
    if (app.got_subcommand("schema")) return cb::printSchema();
    return 0;
}
