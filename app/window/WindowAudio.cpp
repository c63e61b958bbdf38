/*
 * Turns the requests of the engine's audio log into sound through SDL. The game calls `update`,
 * which reads the entries new to it and puts voices into the slots of `voices_` or empties them;
 * SDL calls `mix` on its own thread, which sums the slots into the output. The device lock keeps
 * the two apart, since SDL holds it during the callback. A voice points at samples owned by
 * `clips_`, which keeps each clip once made, and an unordered_map does not move its elements when
 * it grows.
 */
#include "app/window/WindowAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "platform/audio/AudioLog.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"

namespace cb {

// The device closes before the members go, because the callback reads `voices_` and the clips
// until then.
WindowAudio::~WindowAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_ || !status_.empty()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool WindowAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        status_ = std::string("no audio: ") + SDL_GetError() + "; playing in silence";
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &WindowAudio::mix;
    want.userdata = this;
    SDL_AudioSpec got{};
    // With no changes allowed (the last 0), SDL converts for the hardware, so `mix` can count on
    // mono floats at kRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!device_) {
        status_ = std::string("no audio device: ") + SDL_GetError() + "; playing in silence";
        return false;
    }
    status_ = "sound on";
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::vector<float> WindowAudio::synthesise(std::string_view name, float seconds, bool& loops) {
    const float pi = std::numbers::pi_v<float>;
    const std::size_t h = std::hash<std::string_view>{}(name);
    loops = seconds > 2.0f;
    std::vector<float> out;
    if (loops) {
        // Four notes of a minor chord, two seconds each, quiet enough to sit under the effects.
        constexpr float kRatios[] = {1.0f, 1.189f, 1.498f, 1.189f};
        const float root = 110.0f + static_cast<float>(h % 5) * 11.0f;
        const std::size_t note = 2 * kRate;
        out.resize(4 * note);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float t = static_cast<float>(i % note) / kRate;
            const float f = root * kRatios[i / note];
            // Fades in and out over a quarter second, so each note, and the loop's seam, meets the
            // next at silence without a click.
            const float envelope = std::min(1.0f, t * 4) * std::min(1.0f, (2.0f - t) * 4);
            out[i] = 0.25f * envelope * (std::sin(2 * pi * f * t) + 0.3f * std::sin(4 * pi * f * t));
        }
        return out;
    }
    // A clip of 1.5 seconds still gets a tone of one second; the lower bound of 0.05 gives 1102
    // samples, so the tone is never empty.
    const float length = std::clamp(seconds, 0.05f, 1.0f);
    const float f = 330.0f + static_cast<float>(h % 12) * 50.0f;
    out.resize(static_cast<std::size_t>(length * kRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float envelope = std::min(1.0f, t * 200) * std::exp(-4.0f * t / length);
        out[i] = 0.5f * envelope * std::sin(2 * pi * f * t);
    }
    return out;
}

const WindowAudio::Clip* WindowAudio::clipFor(const Resources* resources, const std::string& name) {
    if (name.empty()) return nullptr;
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        float seconds = Resources::kDefaultClipLength;
        if (resources)
            if (const AudioClipInfo* info = resources->audioClip(name); info && info->length) seconds = *info->length;
        Clip clip;
        clip.samples = synthesise(name, seconds, clip.loops);
        it = clips_.emplace(name, std::move(clip)).first;
    }
    return &it->second;
}

void WindowAudio::update(const Engine& engine) {
    const AudioLog* log = AudioLog::of(engine);
    if (!log) return;
    const auto& entries = log->entries();
    // Counts every request the log has taken, so it can be compared with `seen_` after old entries
    // are dropped: 10 dropped and 5 held make 15, and with 12 seen the last 3 are fresh.
    const std::size_t total = log->dropped() + entries.size();
    if (log != log_) {
        log_ = log;
        seen_ = log->dropped();
    }
    if (total <= seen_) {
        seen_ = total;
        return;
    }
    // Entries dropped before they were read cannot be played, so the count is capped at what the
    // log still holds.
    const std::size_t fresh = std::min(total - seen_, entries.size());
    seen_ = total;
    if (!device_) return;
    const Resources* resources = Resources::of(engine);
    SDL_LockAudioDevice(device_);
    for (std::size_t i = entries.size() - fresh; i < entries.size(); ++i) {
        const AudioLog::Entry& e = entries[i];
        if (e.request == AudioLog::Request::Stop) {
            for (Voice& v : voices_)
                if (v.samples && v.source == e.source) v.samples = nullptr;
            continue;
        }
        const Clip* clip = clipFor(resources, e.clip);
        if (!clip || clip->samples.empty()) continue;
        // The first free slot wins; with none free, the lowest `started` marks the oldest voice,
        // which is replaced.
        Voice* slot = &voices_[0];
        for (Voice& v : voices_) {
            if (!v.samples) {
                slot = &v;
                break;
            }
            if (v.started < slot->started) slot = &v;
        }
        *slot = Voice{&clip->samples, 0, e.volume, clip->loops, ++started_, e.source};
    }
    SDL_UnlockAudioDevice(device_);
}

void WindowAudio::mix(void* self, std::uint8_t* stream, int bytes) {
    auto& audio = *static_cast<WindowAudio*>(self);
    // Mixed in a buffer of floats and copied out, so the byte stream is never cast.
    std::array<float, 1024> chunk{};
    auto left = static_cast<std::size_t>(bytes) / sizeof(float);
    while (left > 0) {
        const std::size_t count = std::min(left, chunk.size());
        std::fill(chunk.begin(), chunk.end(), 0.0f);
        for (Voice& v : audio.voices_) {
            if (!v.samples) continue;
            const std::vector<float>& s = *v.samples;
            for (std::size_t i = 0; i < count; ++i) {
                // The end is checked before the read. A looping voice goes back to 0, which is a
                // valid sample because `update` refuses empty clips.
                if (v.at >= s.size()) {
                    if (!v.loop) {
                        v.samples = nullptr;
                        break;
                    }
                    v.at = 0;
                }
                chunk[i] += s[v.at++] * v.volume;
            }
        }
        for (std::size_t i = 0; i < count; ++i) chunk[i] = std::clamp(chunk[i], -1.0f, 1.0f);
        std::memcpy(stream, chunk.data(), count * sizeof(float));
        stream += count * sizeof(float);
        left -= count;
    }
}

}  // namespace cb
