/*
 * Keeps what a source is playing as end times on the real-time clock, one for the clip and one
 * shared by all one-shots. Nothing is updated per frame: a clip is over once the clock has passed
 * its end. Play, one-shot and stop requests are also written to the engine's AudioLog.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

const bool AudioSource::registered_ = registerClass<AudioSource>("AudioSource", [](auto& c) {
    c.field("clip", &AudioSource::clip_);
    c.field("volume", &AudioSource::volume_);
    c.field("loop", &AudioSource::loop_);
    c.field("playOnAwake", &AudioSource::playOnAwake_);
    c.op("play", &AudioSource::play);
    c.op("stop", &AudioSource::stop);
});

double AudioSource::now() const { return engine().time().realTime(); }

double AudioSource::lengthOf(const ResourceRef& clip) const {
    const Resources* resources = Resources::of(engine());
    return resources ? resources->clipLength(clip.name) : Resources::kDefaultClipLength;
}

bool AudioSource::canPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::warning("AudioSource ", object().path(), ": cannot ", what, " while the source is disabled or inactive");
    return false;
}

void AudioSource::record(AudioLog::Request request, const ResourceRef& clip, float volume) const {
    AudioLog* log = AudioLog::of(engine());
    if (!log) return;
    log->record(
        {request, object().path(), clip.name, volume, object().transform().position(), engine().time().frameCount()});
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    if (!clip_) {
        Log::debug("AudioSource ", object().path(), ": play with no clip");
        return;
    }
    playing_ = true;
    clipEnd_ = now() + lengthOf(clip_);
    record(AudioLog::Request::Play, clip_, volume());
}

void AudioSource::playOneShot(const ResourceRef& clip, float volumeScale) {
    if (!canPlay("play a one-shot")) return;
    if (!clip) {
        Log::warning("AudioSource ", object().path(), ": a one-shot with no clip");
        return;
    }
    // The later end wins, so a short one-shot cannot cut off a longer one: with an end at 5.0, a
    // clip of 1 second started at 3.0 leaves it at 5.0.
    oneShotEnd_ = std::max(oneShotEnd_, now() + lengthOf(clip));
    record(AudioLog::Request::OneShot, clip, ClampedFloat::unitRule(nullptr, volume() * volumeScale));
}

void AudioSource::stop() { halt(true); }

// `clipEnd_` may keep its old value, because it is read only while `playing_` is set.
void AudioSource::halt(bool logIt) {
    playing_ = false;
    oneShotEnd_ = 0;
    if (logIt) record(AudioLog::Request::Stop, clip_, volume());
}

bool AudioSource::isPlaying() const {
    const double t = now();
    if (playing_ && (loop_ || t < clipEnd_)) return true;
    return t < oneShotEnd_;
}

void AudioSource::setClip(ResourceRef clip) {
    if (clip == clip_) return;
    // Recorded before the swap, so the entry names the old clip. A clip that has already run out
    // gets no stop entry.
    if (playing_ && (loop_ || now() < clipEnd_)) record(AudioLog::Request::Stop, clip_, volume());
    playing_ = false;  // one-shots play on
    clip_ = std::move(clip);
}

void AudioSource::onEnabled() {
    if (playOnAwake_ && clip_) play();
}

// Whether to log is decided before the state is cleared, so a silent source is disabled without a
// stop entry, while `stop` logs one regardless.
void AudioSource::onDisabled() { halt(isPlaying()); }

}  // namespace cb
