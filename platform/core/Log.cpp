/*
 * Passes each line to the one current sink, by default a printer to stderr that drops levels below
 * `g_stderrLevel`. `LogCapture` installs a sink that records into itself, and its destructor puts
 * back the one it copied, so nested captures must end in reverse order of creation.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace cb {

namespace {
LogLevel g_stderrLevel = LogLevel::Warning;

void defaultSink(LogLevel level, std::string_view text) {
    if (level < g_stderrLevel) return;
    // The precision bounds the read, because a `string_view` need not end in a null.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(text.size()), text.data());
}

Log::Sink& currentSink() {
    // Built on first use, so a log call during static initialisation still finds a sink.
    static Log::Sink sink = defaultSink;
    return sink;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) { currentSink()(level, text); }

void Log::setSink(Sink sink) { currentSink() = sink ? std::move(sink) : Sink(defaultSink); }

const Log::Sink& Log::sink() { return currentSink(); }

void Log::setStderrLevel(LogLevel minimum) { g_stderrLevel = minimum; }

// `previous_` is copied before the swap; afterwards `Log::sink()` would be this very lambda, and
// forwarding would call itself.
LogCapture::LogCapture(bool forward) : previous_(Log::sink()), forward_(forward) {
    Log::setSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
        if (forward_ && previous_) previous_(level, text);
    });
}

LogCapture::~LogCapture() { Log::setSink(previous_); }

bool LogCapture::contains(std::string_view substring) const { return count(substring) > 0; }

std::size_t LogCapture::count(std::string_view substring) const {
    std::size_t n = 0;
    for (const auto& line : lines_)
        if (line.text.find(substring) != std::string::npos) ++n;
    return n;
}

}  // namespace cb
