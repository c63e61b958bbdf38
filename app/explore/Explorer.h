#pragma once
// `cellblock explore`: a seeded player that plays each level the way a person might rather than
// the one way its walkthrough goes, and reports what breaks.
//
// - A run starts the level as its walkthrough does (the commands above its `do win`), then
//   follows the walkthrough's `win` up to a point the seed picks (just before one of its walks,
//   drives or fights). There it wanders off for a bounded time: it walks (or, at the wheel,
//   drives) to the level's triggers, doors, cars, coins and fighters in a random order, fights
//   armed fighters or runs from them, opens the pause panel and closes it again, and stands about.
//   Then it tries to finish the level from where it stands by the rest of `win`: a tap whose
//   button is gone is passed over, a wait for something that does not come waits out its time,
//   and the success panel must show in the end.
// - Findings, each once per level with the first run that showed it and how many runs did:
//   a soft-lock (the level could no longer be won), the level won twice, an error or a warning
//   logged (a checked access that skipped a step is told apart), the player outside the
//   playable area, and a text the rules updated that is not drawn where a person can read it.
// - Each finding comes with a scenario script that replays it: the run's own commands, as
//   `cellblock run` takes them, ending in the expectation that fails where the finding shows.
//   Its `seed` line is the run's own seed, derived from `--seed`, the level and the run number.
// - A move the player cannot finish while wandering (a target it cannot reach in time) is taken
//   back: the run starts again and plays what it kept, so a replay holds only commands that held.
// - A level lost while wandering (the player beaten, the clock run out) is a loss, not a finding.
// - Same options and content, same findings and scripts, byte for byte. Headless; main thread.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cb {

struct ExploreOptions {
    std::uint64_t seed = 0;
    int runs = 20;                       // per level
    std::vector<std::string> levels;     // "story-13", "escape-5"; empty: every level
    std::filesystem::path contentRoot;   // empty: ContentLibrary::defaultRoot()
    std::filesystem::path walkthroughs;  // empty: the content folder's "walkthroughs"
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> scripts;  // each finding's replay is written here
    double fps = 60;
    double wanderSeconds = 25;  // game time the player wanders, at most
    int wanderMoves = 8;        // and moves it makes, at most
};

// The bounds the command line holds its options to.
inline constexpr int kExploreMaxRuns = 10000;
inline constexpr double kExploreMaxWanderSeconds = 600;

struct ExploreFinding {
    std::string level;  // "story-13"
    std::string kind;   // "soft-lock", "won twice", "error", "warning", "skipped step", "left the playable area",
                        // "not drawn"
    std::string detail;
    int run = 0;             // the first run that showed it
    std::uint64_t seed = 0;  // that run's own seed (the script's `seed` line)
    int runsShowing = 0;     // how many runs of the level showed it
    std::string script;      // replays it
    std::string scriptFile;  // where it was written, when --scripts was given
};

struct ExploreReport {
    int exitCode = 0;  // 0 nothing found, 1 findings, 2 the options or the content cannot be used
    int runs = 0;
    int restarts = 0;  // runs started again after a move the player could not finish
    std::vector<ExploreFinding> findings;
};

// Every level there is a walkthrough for, by name: "story-00" ... "escape-9".
std::vector<std::string> explorableLevels(const std::filesystem::path& walkthroughs);

ExploreReport explore(const ExploreOptions& options, std::ostream& out, std::ostream& err);
int explore(const ExploreOptions& options);

}  // namespace cb
