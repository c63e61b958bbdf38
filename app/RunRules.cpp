/*
 * Turns text into numbers and checks numbers against the header's bounds. The parsers return
 * nothing for text they refuse, while the problem functions return text to paste into a message.
 * framesProblem rests on maxFrames, which rests on fpsProblem, so the bound on a frame count
 * follows the rate.
 */
#include "app/RunRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cb::run_rules {

namespace {

// A gate before from_chars, which by itself would take "inf" and "nan". One digit on either side
// of the point is enough: "5." and ".5" pass, "." and "1e" do not.
bool looksDecimal(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == s.size();
}

// A number for a message: as written, but never more than a short word.
std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view s) {
    if (!looksDecimal(s)) return std::nullopt;
    // from_chars accepts a leading minus but no plus. The gate has ruled out empty text, so
    // front() is valid.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Out of range ("1e999") is refused rather than read as infinity.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::uint64_t> parseSeed(std::string_view s) {
    // The largest seed has 20 digits; a larger number of 20 digits is caught by from_chars as out
    // of range.
    if (s.empty() || s.size() > 20) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::string seedProblem(std::string_view text) {
    return parseSeed(text) ? std::string() : "a seed (a whole number from 0 to 18446744073709551615)";
}

std::string fpsProblem(double fps) {
    if (std::isfinite(fps) && fps >= kMinFps && fps <= kMaxFps) return {};
    return "from " + shown(kMinFps) + " to " + shown(kMaxFps);
}

std::string secondsProblem(double seconds) {
    if (std::isfinite(seconds) && seconds >= 0 && seconds <= kMaxSeconds) return {};
    if (seconds < 0) return "of 0 or more";
    return "of at most " + shown(kMaxSeconds) + " (a day of the run's clock)";
}

std::string timeScaleProblem(double scale) {
    if (std::isfinite(scale) && scale >= 0 && scale <= kMaxTimeScale) return {};
    return "from 0 to " + shown(kMaxTimeScale);
}

long long maxFrames(double fps) {
    if (!fpsProblem(fps).empty()) fps = kMaxFps;
    // The small addition keeps a product that rounds to just under a whole number from losing a
    // frame. At 60 fps the result is 5184000.
    return static_cast<long long>(std::floor(kMaxSeconds * fps + 1e-6));
}

std::string framesProblem(long long frames, double fps) {
    if (frames >= 0 && frames <= maxFrames(fps)) return {};
    if (frames < 0) return "of 0 or more";
    return "of at most " + std::to_string(maxFrames(fps)) + " (a day of the run's clock at " + shown(fps) + " fps)";
}

}  // namespace cb::run_rules
