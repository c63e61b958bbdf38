#pragma once
// Sound for the window: plays what the engine's audio log was asked for, through SDL2.
//
// - Each clip of the content's list is made at start-up from its name: a short tone with a soft
//   attack and decay for an effect, a slow looping four-note figure for a clip of more than two
//   seconds (the music). Nothing is read from disc, so there is nothing to ship or licence.
// - Plays, one-shots and plays at a point start a voice at the request's volume; a stop ends the
//   voices of that source. At most kVoices sound at once; a new one takes the oldest's place.
// - No audio device is no failure: `open` keeps why in `status` and every call does nothing.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace cb {

class Engine;
class Resources;

class WindowAudio {
public:
    static constexpr int kRate = 22050;
    static constexpr std::size_t kVoices = 16;

    WindowAudio() = default;
    ~WindowAudio();
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;

    // Opens the default device; false (and `status` says why) when there is none.
    bool open();
    const std::string& status() const { return status_; }
    bool playing() const { return device_ != 0; }

    // Starts and stops voices for the requests logged since the last call.
    void update(const Engine& engine);

    // The samples made for a clip of that name and length (seconds), for tests.
    static std::vector<float> synthesise(std::string_view name, float seconds, bool& loops);

private:
    struct Voice {
        const std::vector<float>* samples = nullptr;
        std::size_t at = 0;
        float volume = 0;
        bool loop = false;
        std::uint64_t started = 0;
        std::string source;
    };
    struct Clip {
        std::vector<float> samples;
        bool loops = false;
    };
    static void mix(void* self, std::uint8_t* stream, int bytes);
    const Clip* clipFor(const Resources* resources, const std::string& name);

    std::uint32_t device_ = 0;
    std::string status_;
    std::unordered_map<std::string, Clip> clips_;
    std::array<Voice, kVoices> voices_{};
    std::uint64_t started_ = 0;
    std::size_t seen_ = 0;  // requests of the log already handled, dropped ones included
    const void* log_ = nullptr;
};

}  // namespace cb
