#pragma once
// An audio source: plays its clip, and one-shots over it, on its object.
//
// - Fields "clip" (a named audio clip), "volume" (held in 0..1 on every write, default 1),
//   "loop" (default false) and "playOnAwake" (default true). Operations "play" and "stop".
// - Play on awake: each time the source becomes enabled on an active object it plays its clip
//   (scene start, the object switched on, the component enabled again). Disabling stops it.
// - Headless, time is real time (sound does not pause with the time scale): a clip that does
//   not loop plays for its length from the resources, then stops by itself; a clip whose length
//   is unknown counts as Resources::kDefaultClipLength. `isPlaying` is true while the clip or any
//   one-shot still sounds.
// - `play` restarts the clip from its start. A source that is disabled or on an inactive object
//   cannot play: the request writes a warning and changes nothing. No clip: nothing plays.
// - `stop` ends the clip and every one-shot. A new clip set while playing stops the old
//   one (one-shots play on).
// - Every request goes to the engine's AudioLog when there is one.

#include "platform/audio/AudioLog.h"
#include "platform/core/ClampedFloat.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class AudioSource : public Component {
public:
    void play();
    // Plays `clip` once over whatever plays, at the source's volume times `volumeScale`.
    void playOneShot(const ResourceRef& clip, float volumeScale = 1.0f);
    void stop();
    bool isPlaying() const;

    const ResourceRef& clip() const { return clip_; }
    void setClip(ResourceRef clip);
    float volume() const { return volume_.get(); }
    void setVolume(float volume) { volume_.set(volume); }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool playOnAwake) { playOnAwake_ = playOnAwake; }

    void onEnabled() override;
    void onDisabled() override;

private:
    bool canPlay(const char* what) const;
    double now() const;
    double lengthOf(const ResourceRef& clip) const;
    void record(AudioLog::Request request, const ResourceRef& clip, float volume) const;
    void halt(bool logIt);

    ResourceRef clip_;
    ClampedFloat volume_{1.0f};
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool playing_ = false;
    double clipEnd_ = 0;     // real time the clip ends, when it does not loop
    double oneShotEnd_ = 0;  // real time the last one-shot ends
    static const bool registered_;
};

}  // namespace cb
