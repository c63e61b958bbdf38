#pragma once
// The one start-up: an engine with everything the game reaches, built the same way for every
// program that runs the game (`play`, `run`, the tests that play real scenes, the benchmarks and
// the window).
//
// - `open` reads the content, then opens the preference store, and only when both can be used
//   makes the engine and installs in it, in this order: the content, the store, analytics,
//   adverts, the web opener, the audio log, then each game layer's kit hooks. Input is the
//   engine's own; a window or a script feeds it. Content that does not open gives no host and
//   every located problem; a store that is refused gives no host and the sentence saying why
//   (the content was read, the store left untouched).
// - The player's saved progress is opened by the program's one rule (openPrefStore: the path
//   chosen, or the data folder's store when none).
// - An analytics file is refused, before anything is opened, when its path is empty, names one
//   of the store's own files (the store, its lock, its journal) or something that is not a
//   regular file: events appended there would damage the store or never end.
// - Whatever a program leaves out gets the headless stand-in: an in-memory preference store,
//   analytics kept in memory, a web opener that checks and logs every address without launching
//   anything. No service is ever missing, so a button never has to guess.
// - The host owns everything it made; the content outlives the engine that plays it.
// - A host is an application start: the game's own run-long state (the level being played)
//   begins afresh.
// - Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/content/ContentError.h"
#include "platform/services/WebOpener.h"

namespace cb {

class Adverts;
class Analytics;
class AudioLog;
class ContentLibrary;
class Engine;
class Input;
class PrefStore;

struct GameHostSettings {
    std::filesystem::path contentRoot;  // empty: the folder ContentLocator finds
    // The preference store: `prefs` when given (tests); else, with `savedProgress` or a
    // `prefsFile`, the player's store by the program's rule (the file named, or the data
    // folder's); else a fresh one in memory.
    std::shared_ptr<PrefStore> prefs;
    bool savedProgress = false;
    std::optional<std::filesystem::path> prefsFile;
    std::optional<std::filesystem::path> analyticsFile;  // events also appended here; else memory only
    WebOpener::Settings web;                             // the window launches; headless only logs
    double fps = 60;                                     // frames per second of a headless run
    std::uint64_t seed = 0;
};

class GameHost;

struct GameHostOpening {
    std::unique_ptr<GameHost> host;  // null when the content, the store or the analytics file cannot be used
    ContentErrors contentErrors;     // every located problem of content that did not open
    std::string contentRefusal;      // no content folder was found: each place looked, and why
    std::string storeRefusal;        // why the store was refused; empty otherwise
    std::string analyticsRefusal;    // why the analytics file was refused (nothing touched); empty otherwise
};

class GameHost {
public:
    static GameHostOpening open(const GameHostSettings& settings);

    // Where the analytics of a run on a store go: analytics.jsonl beside the store, the chosen
    // one or (none chosen) the data folder's; nothing without either. A run on another store
    // keeps its events with it, never among the player's own.
    static std::optional<std::filesystem::path> analyticsBeside(const std::optional<std::filesystem::path>& prefsFile);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    Engine& engine() { return *engine_; }
    const ContentLibrary& content() const { return *content_; }
    PrefStore& prefs();
    Analytics& analytics() { return *analytics_; }
    Adverts& adverts() { return *adverts_; }
    WebOpener& webOpener() { return *webOpener_; }
    AudioLog& audio() { return *audio_; }
    Input& input();

    // Loads the start-up scene (the build list's first) now; false when it cannot be built.
    bool start();

private:
    GameHost() = default;

    std::unique_ptr<ContentLibrary> content_;  // before the engine: it goes last
    std::shared_ptr<Analytics> analytics_;
    std::shared_ptr<Adverts> adverts_;
    std::shared_ptr<WebOpener> webOpener_;
    std::shared_ptr<AudioLog> audio_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace cb
