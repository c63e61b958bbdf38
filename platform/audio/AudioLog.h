#pragma once
// What the audio system was asked to do, for tests, traces and the headless runs: every play,
// one-shot, play-at-a-point and stop, in order.
//
// - An engine service: provide one (`engine.provide(std::make_shared<AudioLog>())`) and every
//   audio source and `AudioPoint` of that engine records into it; without one nothing is kept.
// - Volumes are what the request sounded at, after holding in 0..1 and any one-shot scale.
// - Frames are the engine's frame count when the request was made.
// - Bounded: past kMaxEntries the oldest entries go (and `dropped` counts them), so a long run
//   cannot grow without end.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace cb {

class Engine;

class AudioLog {
public:
    enum class Request : std::uint8_t { Play, OneShot, AtPoint, Stop };
    static const char* requestName(Request request);  // "play", "one-shot", "at point", "stop"

    struct Entry {
        Request request = Request::Play;
        std::string source;  // the source's object path; "" for a clip played at a point
        std::string clip;    // for a stop, the source's clip
        float volume = 0.0f;
        Vec3 position;  // where it sounded: the point, or the source's object
        std::uint64_t frame = 0;
    };

    static constexpr std::size_t kMaxEntries = 10000;

    static AudioLog* of(const Engine& engine);

    void record(Entry entry);
    const std::deque<Entry>& entries() const { return entries_; }
    // How many requests of that kind, of that clip (any clip when empty).
    std::size_t count(Request request, std::string_view clip = {}) const;
    // The latest request of that kind and clip, or null.
    const Entry* last(Request request, std::string_view clip = {}) const;
    std::size_t dropped() const { return dropped_; }
    void forget();

private:
    std::deque<Entry> entries_;
    std::size_t dropped_ = 0;
};

}  // namespace cb
