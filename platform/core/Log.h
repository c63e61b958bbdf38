#pragma once
// The engine's log: levelled lines to one sink at a time.
//
// - Lines the game writes by design are written exactly as it words them; the level is metadata.
// - The default sink prints warnings and errors to stderr; `LogCapture` swaps in a recorder for
//   tests and the scenario runner, and restores the previous sink when it goes out of scope.
// - Not thread-safe: everything runs on the main thread.

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cb {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void write(LogLevel level, std::string_view text);
    static void setSink(Sink sink);  // an empty sink restores the default
    static const Sink& sink();
    static void setStderrLevel(LogLevel minimum);  // what the default sink prints

    template <typename... Args> static void debug(const Args&... args) { write(LogLevel::Debug, concat(args...)); }
    template <typename... Args> static void info(const Args&... args) { write(LogLevel::Info, concat(args...)); }
    template <typename... Args> static void warning(const Args&... args) { write(LogLevel::Warning, concat(args...)); }
    template <typename... Args> static void error(const Args&... args) { write(LogLevel::Error, concat(args...)); }

    template <typename... Args> static std::string concat(const Args&... args) {
        if constexpr (sizeof...(Args) == 1 && (std::is_convertible_v<Args, std::string_view> && ...)) {
            return std::string(std::string_view(args...));
        } else {
            std::ostringstream out;
            (out << ... << args);
            return out.str();
        }
    }
};

// Records every line written while it lives, and forwards them to the sink it replaced.
class LogCapture {
public:
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view substring) const;
    std::size_t count(std::string_view substring) const;
    void clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
    bool forward_;
};

}  // namespace cb
