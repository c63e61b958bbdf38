#pragma once
// The advertising service, as its local stand-in: interstitial requests are counted and logged,
// nothing is shown, and the time scale is never touched.
//
// - An engine service; the game asks the one shared instance (`engine.service<Adverts>()`) and
//   skips the request when there is none.
// - Frames come from the clock given with `setClock`, 0 without one.

#include <cstdint>
#include <vector>

namespace cb {

class Time;

class Adverts {
public:
    void requestInterstitial();

    std::size_t count() const { return frames_.size(); }
    // The frame of each request, in order.
    const std::vector<std::uint64_t>& requestFrames() const { return frames_; }
    void forget() { frames_.clear(); }
    void setClock(const Time* clock) { clock_ = clock; }

private:
    const Time* clock_ = nullptr;
    std::vector<std::uint64_t> frames_;
};

}  // namespace cb
