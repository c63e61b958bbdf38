/*
 * Turns clock readings into whole counts of due steps; the next due time is the only state that
 * moves.
 */
#include "app/window/FramePacer.h"

#include <algorithm>

namespace cb {

FramePacer::FramePacer(double stepSeconds, Clock::time_point start)
    : step_(std::max(Clock::duration(1),
                     std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(stepSeconds)))),
      next_(start) {}

int FramePacer::take(Clock::time_point now, int most) {
    if (now < next_ || most <= 0) return 0;
    const auto behind = now - next_;
    // The step at next_ itself is due, hence the 1: with a 10 ms step and 25 ms behind, 2 + 1 = 3
    // steps fall due.
    const auto due = behind / step_ + 1;
    const int taken = static_cast<int>(std::min<decltype(behind / step_)>(due, most));
    next_ += step_ * taken;
    // Further behind than a person would notice being caught up: start again from now.
    if (now - next_ > kMostBehind) next_ = now + step_;
    return taken;
}

FramePacer::Clock::duration FramePacer::wait(Clock::time_point now) const {
    if (now >= next_) return Clock::duration::zero();
    return std::min<Clock::duration>(next_ - now, kSlice);
}

}  // namespace cb
