#pragma once
// The `explore` subcommand of the cellblock program: its options, their bounds, and the run.

#include <memory>

namespace CLI {
class App;
}  // namespace CLI

namespace cb {

class ExploreCommand {
public:
    virtual ~ExploreCommand() = default;
    // True once the command line chose `explore`.
    virtual bool chosen() const = 0;
    virtual int run() = 0;
};

// Adds `explore` to the program's command line; the object lives as long as the program.
std::unique_ptr<ExploreCommand> addExploreCommand(CLI::App& app);

}  // namespace cb
