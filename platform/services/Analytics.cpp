/*
 * Records named events in memory and mirrors them to an append-only file that is opened lazily.
 * Each event is stamped from the clock, written if a file is set and has not failed, then stored.
 * The failure flag is what keeps a bad file from being retried and warned about on every event;
 * setting a file clears it.
 */
#include "platform/services/Analytics.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/DataFolder.h"

namespace cb {

namespace fs = std::filesystem;

Analytics::Analytics(fs::path file) : file_(std::move(file)) {}

Analytics::~Analytics() {
    if (out_) std::fclose(out_);
}

std::optional<fs::path> Analytics::defaultPath() {
    const auto folder = dataFolder();
    if (!folder) return std::nullopt;
    return *folder / "analytics.jsonl";
}

void Analytics::setFile(fs::path file) {
    if (out_) std::fclose(out_);
    out_ = nullptr;
    failed_ = false;
    file_ = std::move(file);
}

void Analytics::logEvent(std::string_view name) {
    Event event{std::string(name), clock_ ? clock_->frameCount() : 0, clock_ ? clock_->realTime() : 0.0};
    Log::debug("analytics event ", name);
    // Must come before the move into the list, which would leave the event's name unspecified.
    if (!file_.empty() && !failed_) append(event);
    events_.push_back(std::move(event));
}

void Analytics::append(const Event& event) {
    if (!out_) {
        std::error_code ec;
        // The error code is ignored because a folder that could not be made shows up as a failed
        // open just below.
        if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
        out_ = std::fopen(file_.c_str(), "ab");
        if (!out_) {
            failed_ = true;
            Log::warning("analytics: cannot write ", file_.string(), " (", std::strerror(errno),
                         "); events are kept in memory only");
            return;
        }
    }
    // Names are the game's own, but a stray byte must not break the line format: replace it.
    const nlohmann::json line = {{"event", event.name}, {"frame", event.frame}, {"time", event.time}};
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Writes are buffered, so a full disk may only show at the flush; both results are checked.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
        failed_ = true;
        Log::warning("analytics: cannot write ", file_.string(), " (", std::strerror(errno),
                     "); events are kept in memory only");
    }
}

std::size_t Analytics::count(std::string_view name) const {
    std::size_t n = 0;
    for (const Event& e : events_)
        if (e.name == name) ++n;
    return n;
}

}  // namespace cb
