#pragma once
// The analytics service: events by name, kept in memory and, when a file is set, appended to it
// as one JSON line each: {"event": "Main_MenuPlay", "frame": 12, "time": 0.2}.
//
// - An engine service (Engine::provide / service). The game sends names and relies on nothing
//   coming back; whether an event may be sent at all (consent) is the game's decision.
// - Frame and time (real seconds) come from the clock given with `setClock`, 0 without one.
// - The file is opened on the first event and written line by line, flushed each time, so a
//   killed run keeps every event it logged. A file that cannot be written costs one warning line;
//   events are still kept in memory.
// - Main thread only.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

class Time;

class Analytics {
public:
    struct Event {
        std::string name;
        std::uint64_t frame = 0;
        double time = 0;
    };

    Analytics() = default;
    explicit Analytics(std::filesystem::path file);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // analytics.jsonl in the data folder (platform/services/DataFolder.h); nothing without one.
    static std::optional<std::filesystem::path> defaultPath();

    // Where events are appended from now on; empty: memory only.
    void setFile(std::filesystem::path file);
    const std::filesystem::path& file() const { return file_; }
    void setClock(const Time* clock) { clock_ = clock; }

    void logEvent(std::string_view name);

    const std::vector<Event>& events() const { return events_; }
    std::size_t count(std::string_view name) const;
    std::size_t count() const { return events_.size(); }
    // Forgets the events in memory; the file keeps them.
    void forget() { events_.clear(); }

private:
    void append(const Event& event);

    std::filesystem::path file_;
    std::FILE* out_ = nullptr;
    bool failed_ = false;
    const Time* clock_ = nullptr;
    std::vector<Event> events_;
};

}  // namespace cb
