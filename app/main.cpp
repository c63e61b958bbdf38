// cellblock: play the game, run a scenario script, check the content, print the content schema,
// lay out the content files.
#include <CLI/CLI.hpp>

#include "app/GameCommands.h"
#include "app/scenario/ScenarioProgram.h"

int main(int argc, char** argv) {
    CLI::App app{"Cellblock"};
    app.require_subcommand(1);

    cb::PlayOptions play;
    auto* playCommand = app.add_subcommand("play", "play from the start-up scene");
    playCommand->add_option("--prefs", play.prefs, "the preference store to use");
    playCommand->add_option("--seconds", play.seconds, "how long a headless session lasts");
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
    bool formatCheck = false;
    std::vector<std::string> formatFiles;
    auto* fmtCommand = app.add_subcommand("fmt", "write every content file in the one content layout");
    fmtCommand->add_flag("--check", formatCheck, "write nothing; fail when a file is not in the layout");
    fmtCommand->add_option("files", formatFiles, "only these files");

    CLI11_PARSE(app, argc, argv);
    if (*playCommand) return cb::playHeadless(play);
    if (*runCommand) return cb::runScenarioFile(scenario);
    if (app.got_subcommand("validate")) return cb::validateContent();
    if (app.got_subcommand("schema")) return cb::printSchema();
    if (*fmtCommand) return cb::formatContentFiles(formatCheck, formatFiles);
    return 0;
}
