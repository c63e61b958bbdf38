#pragma once
// The `cellblock` program's commands other than `run`.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cb {

class GameHost;
class ContentWatcher;
class InputSink;

// Plays the host's game in a window for at most that many seconds (0: no limit), its input
// handed over through `sink` and its content watched by `watcher` when there are; -1 with the
// reason set when no window opens.
using WindowPlayer =
    std::function<int(GameHost& host, double seconds, InputSink* sink, ContentWatcher* watcher, std::string& why)>;

struct PlayOptions {
    std::optional<std::filesystem::path> prefs;      // the player's store when not given
    std::optional<std::filesystem::path> analytics;  // events appended here; else beside the store
    std::optional<double> seconds;                   // headless: 10 when not given; else no limit
    double fps = 60;
    std::uint64_t seed = 0;
    bool terminal = false;  // the text front end even when there is a display
    bool headless = false;  // no front end: log the scenes reached
    WindowPlayer window;    // empty in a build without the window
    // --record FILE.cbs: the session written as a scenario script (app/record/SessionRecorder.h);
    // --force lets it replace a file; --trace writes the trace `cellblock run --trace` would.
    std::optional<std::filesystem::path> record;
    bool force = false;
    std::optional<std::filesystem::path> trace;
    // --watch: the window plays content changes as they are saved (app/watch/ContentWatcher.h).
    bool watch = false;
};

inline constexpr double kHeadlessSeconds = 10;

// Why a window cannot be shown here: "no display (DISPLAY and WAYLAND_DISPLAY are not set)"; empty
// when one may be. `play` and `autoplay --window` both ask it before opening a window.
std::string noDisplay();

// Plays from the start-up scene until the time is up or the game quits: in a window when there
// is a display (and the build has one), else in the terminal, else headless, logging what happens.
// Each fall-back says why.
int play(const PlayOptions& options);
// Checks every scene, template and resource; prints each problem; non-zero when any.
int validateContent(std::FILE* out = stdout);
// Prints the JSON Schema of scene files.
int printSchema(std::FILE* out = stdout);
// Both: non-zero as well when what they print cannot be written (a full disk), said on stderr.
// Writes every content file (or the files named, relative to the working folder; they must be
// files of the content folder) in the one layout, each replaced whole (platform/content/
// ContentFile.h). With `check`, writes nothing and names the files not in it; 1 when any. 2 when
// a file is refused, cannot be read or laid out, or could not be replaced (each said on stderr).
int formatContentFiles(bool check, const std::vector<std::string>& files);

}  // namespace cb
