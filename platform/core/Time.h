#pragma once
// Frame time.
//
// - Game time advances by the real delta times the time scale; real time by the real delta.
//   Both are kept in double seconds so that long runs and chains of short waits stay exact.
// - The deltas are fixed for the whole frame: whatever changes the time scale during a frame
//   changes the next frame's game delta, not this one's.
// - `frameCount` is the number of the frame being run (0 before the first frame).

#include <cstdint>

namespace cb {

class Time {
public:
    static constexpr double kFixedDelta = 0.02;  // the physics step, in game seconds

    double time() const { return time_; }
    double realTime() const { return realTime_; }
    float deltaTime() const { return static_cast<float>(delta_); }
    float unscaledDeltaTime() const { return static_cast<float>(realDelta_); }
    double deltaTimeExact() const { return delta_; }
    double realDeltaExact() const { return realDelta_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }
    std::uint64_t frameCount() const { return frame_; }

    // Called by the engine at the top of each frame.
    void beginFrame(double realDelta) {
        ++frame_;
        realDelta_ = realDelta > 0 ? realDelta : 0;
        delta_ = realDelta_ * timeScale_;
        realTime_ += realDelta_;
        time_ += delta_;
    }

private:
    double time_ = 0;
    double realTime_ = 0;
    double delta_ = 0;
    double realDelta_ = 0;
    float timeScale_ = 1;
    std::uint64_t frame_ = 0;
};

}  // namespace cb
