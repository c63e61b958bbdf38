#pragma once
// How many frames a front end has put on the screen. A window provides it to its engine and counts
// each frame it shows; the frame-rate label reads it, since the frames run (fixed game steps paced
// to the wall clock) are not the frames a person sees. Headless, no engine has one.

#include <cstdint>

namespace cb {

class DrawnFrames {
public:
    void count() { ++frames_; }
    std::uint64_t frames() const { return frames_; }

private:
    std::uint64_t frames_ = 0;
};

}  // namespace cb
