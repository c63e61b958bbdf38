#include "frontend/FPSDisplay.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/DrawnFrames.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
const bool registered = registerClass<FPSDisplay>("FPSDisplay", [](auto& c) {
    c.field("avgFrameRate", &FPSDisplay::avgFrameRate).field("display_Text", &FPSDisplay::display_Text);
});
}  // namespace

int FPSDisplay::averageOf(double frames, double gameSeconds) {
    if (!(gameSeconds > 0) || !std::isfinite(frames) || frames < 0) return 0;
    // Game time is a sum of frame deltas, each rounded: 600 frames of 1/60 s add up to a hair over
    // 10 s, and the whole part of 59.9999999 would show a steady 60 as 59. A relative allowance far
    // below the label's resolution absorbs that rounding (even over days of frames) while 59.9
    // still reads 59.
    constexpr double kRoundingAllowance = 1e-6;
    const double average = std::floor(frames / gameSeconds * (1.0 + kRoundingAllowance));
    if (!(average < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(average);
}

void FPSDisplay::onStarted() { drawn_ = engine().service<DrawnFrames>(); }

void FPSDisplay::onTick() {
    const Time& time = engine().time();
    const std::uint64_t frames = drawn_ ? drawn_->frames() : time.frameCount();
    avgFrameRate = averageOf(static_cast<double>(frames), time.realTime());
    Text* label = display_Text.get();
    if (!label) {
        if (!warned_) Log::warning(object().path(), ": FPSDisplay.display_Text is not set");
        warned_ = true;
        return;
    }
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer - 4, avgFrameRate);
    (void)error;  // an int always fits
    std::string_view shown(buffer, static_cast<std::size_t>(end - buffer));
    constexpr std::string_view kSuffix = " FPS";
    if (label->text().size() == shown.size() + kSuffix.size() && label->text().starts_with(shown) &&
        label->text().ends_with(kSuffix))
        return;
    std::string text;
    text.reserve(shown.size() + kSuffix.size());
    text.append(shown).append(kSuffix);
    label->setText(std::move(text));
}

}  // namespace cb
