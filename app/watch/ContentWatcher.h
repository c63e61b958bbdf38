#pragma once
// `cellblock play --watch`: the content folder is looked at while the game runs, and a change
// is played at once.
//
// - `poll` looks at the folder at most every `kLookEvery` of wall time (the size and time of each
//   file, links followed); call it between frames. A change is read as a whole new library and
//   checked as `cellblock validate` checks it.
// - Valid: the library takes over and the current scene is built again from it; the player is put
//   back where they stood (the level, the player's position and facing, the time scale), a level
//   already shown is shown again by its director, and the saved progress is put back as it was
//   before the reload. One log line, and `notice()` says so for a few seconds.
// - Invalid: the game goes on with the last good content; `notice()` lists each problem with its
//   file and JSON pointer, until a later change mends it.
// - A folder that cannot be looked at (gone, or no longer holding build.json) keeps the last good
//   content, says so once in the log and in `notice()`, and is looked for again.
// - Every library read stays alive with the watcher: what a scene built from it holds (its
//   materials and clips) may outlive the scene.
// - Main thread only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cb {

class ContentLibrary;
class Engine;

class ContentWatcher {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLookEvery{250};
    static constexpr std::chrono::seconds kNoticeFor{4};

    // `root` is the folder the engine's content was read from.
    ContentWatcher(Engine& engine, std::filesystem::path root);
    ~ContentWatcher();
    ContentWatcher(const ContentWatcher&) = delete;
    ContentWatcher& operator=(const ContentWatcher&) = delete;

    void poll(Clock::time_point now);
    // Looks now, whenever it last looked.
    void look(Clock::time_point now);

    // What the screen shows: problems, a reload just done, or a folder gone; empty otherwise.
    const std::string& notice() const { return notice_; }
    bool broken() const { return broken_; }
    int reloads() const { return reloads_; }

private:
    struct Stamp {
        std::string file;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        bool operator==(const Stamp&) const = default;
    };
    // The folder's files, sorted; false with `why` when it cannot be looked at.
    bool scan(std::vector<Stamp>& out, std::string& why) const;
    void reload(Clock::time_point now);
    void rebuildScene(const ContentLibrary& library);

    Engine& engine_;
    std::filesystem::path root_;
    std::vector<Stamp> seen_;
    std::vector<std::unique_ptr<ContentLibrary>> libraries_;
    Clock::time_point lookedAt_{};
    Clock::time_point noticeUntil_{};
    std::string notice_;
    std::string problems_;  // the last problems found, shown again when a vanished folder is back
    bool broken_ = false;
    bool gone_ = false;
    int reloads_ = 0;
};

}  // namespace cb
