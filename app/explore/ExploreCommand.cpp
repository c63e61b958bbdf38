/*
 * Registers `explore` on the command line, keeps its options as raw text, and checks them when
 * run() is called. The parser writes into members of the object, so the object must stay alive
 * until parsing is done, and chosen() means something only after that. An option left out stays
 * empty and leaves the default in ExploreOptions alone.
 */
#include "app/explore/ExploreCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/RunRules.h"
#include "app/explore/Explorer.h"

namespace cb {

namespace {

class Explore final : public ExploreCommand {
public:
    explicit Explore(CLI::App& app) {
        command_ = app.add_subcommand(
            "explore", "play every level off its walkthrough's path, and report what breaks, with a replay of each");
        // Checked when the command runs rather than by the parser, so that what is out of range
        // ends the program the way the explorer's own refusals do (exit 2).
        command_->add_option("--seed", seed_, "the seed the runs' own seeds come from");
        command_->add_option("--runs", runs_, "runs per level (1 to " + std::to_string(kExploreMaxRuns) + ")");
        command_->add_option("--level", level_, "story-NN, escape-N or all (the default)");
        command_->add_option("--trace", trace_, "write a JSON line per command here");
        command_->add_option("--scripts", scripts_, "write each finding's replay script into this folder");
    }
    bool chosen() const override { return command_->parsed(); }
    int run() override {
        if (!seed_.empty()) {
            if (const std::string expected = run_rules::seedProblem(seed_); !expected.empty())
                return refuse("--seed: expected " + expected + ", got " + seed_);
            // seedProblem has just parsed the same text, so the fallback of 0 is not reached.
            options_.seed = run_rules::parseSeed(seed_).value_or(0);
        }
        if (!runs_.empty()) {
            const auto v = run_rules::parseDecimal(runs_);
            // The round trip through int refuses fractions: 2.5 becomes 2, which differs. The
            // bounds are tested first so that the cast stays in range.
            if (!v || *v < 1 || *v > kExploreMaxRuns || *v != static_cast<double>(static_cast<int>(*v)))
                return refuse("--runs: expected runs from 1 to " + std::to_string(kExploreMaxRuns) + ", got " + runs_);
            options_.runs = static_cast<int>(*v);
        }
        // The name is not checked here; explore() compares it with the levels that have a
        // walkthrough.
        if (!level_.empty()) options_.levels = {level_};
        if (!trace_.empty()) options_.trace = trace_;
        if (!scripts_.empty()) options_.scripts = scripts_;
        return explore(options_);
    }

private:
    CLI::App* command_ = nullptr;
    ExploreOptions options_;
    static int refuse(const std::string& message) {
        std::fprintf(stderr, "cellblock explore: %s\n", message.c_str());
        return 2;
    }

    std::string seed_, runs_, level_, trace_, scripts_;
};

}  // namespace

std::unique_ptr<ExploreCommand> addExploreCommand(CLI::App& app) { return std::make_unique<Explore>(app); }

}  // namespace cb
