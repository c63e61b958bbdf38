#pragma once
// Fixed game steps paced to the wall clock, for every loop that shows the game to a person: the
// window's own play and the window that watches the bot.
//
// - A step stands for `stepSeconds` of wall time (a game frame of 1/fps, divided by a watcher's
//   speed). `take` says how many steps are due by now and counts them as run; the loop runs that
//   many engine frames, then draws once. Game time so follows the wall clock, whatever rate the
//   display draws at: a slow draw means fewer drawn frames, not slower game time.
// - After a stall (a debugger, a suspended laptop, a draw that took seconds) at most `kMostBehind`
//   of backlog is caught up; what lies beyond is dropped, so the game never runs a burst of
//   frames to catch up with time nobody saw.
// - Waiting is in slices of at most `kSlice`, so whoever waits can look at its events (a close,
//   a signal) between them and stop within a slice.
// - The clock is read by the caller and handed in, so tests drive it.

#include <chrono>

namespace cb {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kSlice{5};
    static constexpr std::chrono::milliseconds kMostBehind{250};

    FramePacer(double stepSeconds, Clock::time_point start);

    // Steps due by `now`, at most `most`, counted as run.
    int take(Clock::time_point now, int most);
    // When the next step falls due.
    Clock::time_point nextDue() const { return next_; }
    // How long to wait before looking again: until the next step, and never more than a slice.
    Clock::duration wait(Clock::time_point now) const;
    Clock::duration step() const { return step_; }

private:
    Clock::duration step_;
    Clock::time_point next_;
};

}  // namespace cb
