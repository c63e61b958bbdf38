#pragma once
// `cellblock autoplay`: a bot that plays the whole game the way a player goes through it, headless
// or in a window.
//
// - It starts where a player starts (the start-up scene, on an empty store or the one named) and
//   goes on only through the buttons: it accepts the consent, passes the splash, the main menu and
//   the shop (buying one character, the cheapest, on the first visit whose coins cover it), the
//   mode and level selection, then plays every level of both campaigns in order: the story's mode
//   1 (levels 0..11), its mode 2 once the front end opens it (12..20), then the escape (0..9).
// - A level is played by its walkthrough's `win` definition (`story-NN.cbs`, `escape-N.cbs` in
//   the walkthrough folder), run by the scenario runner in the scene the buttons loaded; then the
//   success panel must be shown, and its next button leads on (the next level, the end of a mode,
//   the level panel, the main menu), wherever it leads.
// - Every walkthrough is read and checked before the first frame: a missing or unusable file, one
//   without `define win`, a `win` that runs set-up (prefs, level, seed, start, forget; itself or
//   through what it does) or more frames than a day of the run's clock, or walkthroughs together
//   larger than one script may be (1 MiB), stops the run at once, naming it (exit 2).
// - A level that cannot be finished stops the run with the level, the walkthrough line and what
//   it expected (exit 1). A watched run that the person stops ends at once, saying it was stopped
//   and how (exit kAutoPlayStopped, 3); a watch asked for without a display is refused as `play`
//   would find it, before anything starts (exit 2). Every wait is bounded: the walkthroughs' own bounds, and the bot's own
//   (a scene to load, a button to appear) in the run's clock; the number of screens passed is
//   bounded too, so a front end that leads in circles ends the run rather than holding it.
// - Prints a line per level as it ends (campaign, level, result, the level's time on the run's
//   clock) and, at the end, a summary: coins, "Mission1", "UnlockMode", characters owned,
//   analytics events, interstitial requests. Exit 0 only when every level was won.
// - The trace (`--trace`) is the scenario runner's, one JSON line per command, every step of the
//   bot included; the same seed, frame rate, store and walkthroughs give the same bytes.
// - Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/EngineSystem.h"

namespace cb {

class Engine;

// What shows the run to a person: an engine system whose end-of-frame hook draws each frame and
// paces the run, and that asks the engine to quit once the person stops the run (closes the
// window, or sends SIGINT or SIGTERM). `stopped` then says how; empty while the run goes on.
class AutoPlayWatch : public EngineSystem {
public:
    virtual const std::string& stopped() const = 0;
};

// Makes the watch. Null, with the reason set, when it cannot be made.
using AutoPlayWatcher = std::function<std::unique_ptr<AutoPlayWatch>(Engine& engine, std::string& why)>;

// The exit status of a run stopped by the person watching it.
inline constexpr int kAutoPlayStopped = 3;

struct AutoPlayOptions {
    std::uint64_t seed = 0;
    std::optional<std::filesystem::path> prefs;  // a store to use and keep; else a fresh one in memory
    double fps = 60;
    std::optional<std::filesystem::path> trace;
    std::filesystem::path walkthroughs;  // empty: the content folder's "walkthroughs"
    std::filesystem::path contentRoot;   // empty: the folder ContentLocator finds
    AutoPlayWatcher watch;               // empty: headless
};

struct AutoPlaySummary {
    int exitCode = 0;
    int levelsPlanned = 0;
    int levelsWon = 0;
    double runSeconds = 0;  // the run's own clock at the end (frames x 1/fps)
    std::uint64_t frames = 0;
    int coins = 0, mission = 0, unlockMode = 0, charactersOwned = 0;
    std::size_t analyticsEvents = 0, interstitials = 0;
};

// The walkthrough file of a level: "story-07.cbs", "escape-3.cbs".
std::string walkthroughFileName(bool escape, int level);

AutoPlaySummary autoplay(const AutoPlayOptions& options, std::ostream& out, std::ostream& err);
int autoplay(const AutoPlayOptions& options);

}  // namespace cb
