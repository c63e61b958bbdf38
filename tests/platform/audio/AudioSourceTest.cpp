// Audio sources and clips at a point: what plays, for how long, at what volume, and what the
// audio log records.
#include <gtest/gtest.h>

#include <limits>

#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioPoint.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

using test::Frames;
using test::Seconds;
using Request = AudioLog::Request;

// Clips of the test resources: Click 0.25 s, Theme 3 s, Mystery of unknown length.
const char* kSources = R"J([
  {"name": "Menu", "children": [
    {"name": "Music", "components": [{"class": "AudioSource", "clip": "Theme", "loop": true, "volume": 0.8}]},
    {"name": "Sound", "components": [{"class": "AudioSource", "playOnAwake": false, "volume": 7}]}
  ]},
  {"name": "Gate", "active": false, "components": [{"class": "AudioSource", "clip": "Click"}]},
  {"name": "Muted", "components": [{"class": "AudioSource", "clip": "Theme", "enabled": false}]}
])J";

// A fresh log provided after the load, so that it holds only what the test does.
struct Audio : test::WidgetScene {
    // Bound after the base class has loaded the scene, so Music's play on awake went to the
    // earlier log and entries() starts empty. Tests below count on that when they read
    // entries()[0] as their own first request.
    AudioLog& log;
    Audio() : test::WidgetScene(kSources, {}), log(engine.provide(std::make_shared<AudioLog>())) {}
};

// `Audio` replaces the world's log after the load; this one reads the world's own, there from
// before the load, to see play on awake.
struct AudioFromStart : test::WidgetScene {
    // This initialiser runs once the base constructor is done, by which time the scene is loaded
    // and the first Play is already recorded.
    AudioLog& log = *audio;
    AudioFromStart() : test::WidgetScene(kSources) {}
    AudioSource* source(const std::string& path) { return object(path)->getComponent<AudioSource>(); }
};

TEST(AudioSource, PlaysOnAwakeEachTimeItIsEnabledAndStopsWhenDisabled) {
    AudioFromStart a;
    ASSERT_TRUE(a.loaded) << a.report();
    auto* music = a.source("/Menu/Music");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(a.source("/Menu/Sound")->isPlaying()) << "play on awake is off";
    EXPECT_FALSE(a.source("/Muted")->isPlaying());
    // Music alone qualifies: Sound has play on awake off, Gate's object is inactive and Muted's
    // component is disabled.
    EXPECT_EQ(a.log.count(Request::Play), 1u);
    ASSERT_TRUE(a.log.last(Request::Play));
    EXPECT_EQ(a.log.last(Request::Play)->source, "/Menu/Music");
    EXPECT_EQ(a.log.last(Request::Play)->clip, "Theme");
    EXPECT_FLOAT_EQ(a.log.last(Request::Play)->volume, 0.8f);

    // A cut scene switches the music's component off and on again: it stops, then starts over.
    music->setEnabled(false);
    EXPECT_FALSE(music->isPlaying());
    // Disabling and enabling act at once; no frame is run between the switch and the checks.
    EXPECT_EQ(a.log.count(Request::Stop, "Theme"), 1u);
    music->setEnabled(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(a.log.count(Request::Play, "Theme"), 2u);

    // A gate's sound waits, disabled with its object, until the player arrives.
    a.run(Frames{1});
    // Activating the object enables its source, which plays on awake within this call. The entry
    // must carry the current frame number, and the frame run just before separates it from what
    // was recorded at load.
    a.engine.scene().find("/Gate")->setActive(true);
    EXPECT_TRUE(a.source("/Gate")->isPlaying());
    EXPECT_EQ(a.log.last(Request::Play)->frame, a.engine.time().frameCount());
}

TEST(AudioSource, AClipPlaysForItsLengthInRealTimeOrOneSecondWhenUnknown) {
    Audio a;
    ASSERT_TRUE(a.loaded) << a.report();
    auto* sound = a.component<AudioSource>("/Menu/Sound");
    struct Case {
        const char* clip;
        double length;
    } cases[] = {{"Click", 0.25}, {"Theme", 3.0}, {"Mystery", 1.0}, {"Not a clip", 1.0}};
    // Each clip is checked 0.1 s before and 0.1 s after its expected end: Click at 0.15 s and 0.35
    // s, Mystery at 0.9 s and 1.1 s. A name that is no clip still plays, for the same one second
    // as a clip of unknown length.
    for (const auto& c : cases) {
        sound->setClip(ResourceRef{c.clip});
        sound->play();
        a.run(Seconds{c.length - 0.1});
        EXPECT_TRUE(sound->isPlaying()) << c.clip;
        a.run(Seconds{0.2});
        EXPECT_FALSE(sound->isPlaying()) << c.clip;
    }
    // Paused game time does not pause sound.
    a.engine.time().setTimeScale(0);
    // 0.35 s is past Click's 0.25 s, so the sound must end although game time stands still. By
    // then about 6 s have run in all, twice the length of Theme, which gives the check on looping
    // music its meaning.
    sound->setClip(ResourceRef{"Click"});
    sound->play();
    a.run(Seconds{0.35});
    EXPECT_FALSE(sound->isPlaying());
    // A looping clip goes on.
    EXPECT_TRUE(a.component<AudioSource>("/Menu/Music")->isPlaying());
}

TEST(AudioSource, OneShotsSoundOverTheClipAtTheScaledVolumeUntilTheLongestEnds) {
    Audio a;
    ASSERT_TRUE(a.loaded) << a.report();
    auto* sound = a.component<AudioSource>("/Menu/Sound");
    // The source's volume multiplies the scale of each one-shot: 0.5 * 0.5 = 0.25, and 0.5 * 4 =
    // 2, held to 1. The limit is on the product; holding the scale to 1 first would give 0.5.
    sound->setVolume(0.5f);
    sound->playOneShot(ResourceRef{"Theme"}, 0.5f);
    sound->playOneShot(ResourceRef{"Click"}, 4.0f);
    EXPECT_EQ(a.log.count(Request::OneShot), 2u);
    EXPECT_FLOAT_EQ(a.log.entries()[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(a.log.entries()[1].volume, 1.0f) << "held in 0..1";
    // At 1 s Click is over and Theme, 3 s long, is not; the next run brings the total to 3.2 s,
    // past both.
    a.run(Seconds{1.0});
    EXPECT_TRUE(sound->isPlaying()) << "the three-second one still sounds";
    a.run(Seconds{2.2});
    EXPECT_FALSE(sound->isPlaying());

    sound->playOneShot(ResourceRef{"Theme"});
    sound->stop();
    EXPECT_FALSE(sound->isPlaying()) << "stop ends one-shots too";
    // A single Stop in the whole test: the one-shots that ran out by themselves above recorded
    // none.
    EXPECT_EQ(a.log.count(Request::Stop), 1u);
}

TEST(AudioSource, ADisabledOrInactiveSourceRefusesToPlayWithAWarning) {
    Audio a;
    ASSERT_TRUE(a.loaded) << a.report();
    LogCapture capture;
    auto* muted = a.component<AudioSource>("/Muted");
    muted->play();
    muted->playOneShot(ResourceRef{"Click"});
    EXPECT_FALSE(muted->isPlaying());
    // One warning for play and one for playOneShot, each naming the source by its path.
    EXPECT_EQ(capture.count("AudioSource /Muted: cannot play"), 2u);
    auto* gate = a.component<AudioSource>("/Gate");
    gate->play();
    EXPECT_TRUE(capture.contains("AudioSource /Gate: cannot play"));
    // A refused request leaves no entry, so the log holds only what was accepted.
    EXPECT_TRUE(a.log.entries().empty());
}

TEST(AudioSource, VolumeIsHeldInZeroToOneFromFileSetterAndScript) {
    Audio a;
    ASSERT_TRUE(a.loaded) << a.report();
    auto* sound = a.component<AudioSource>("/Menu/Sound");
    EXPECT_EQ(sound->volume(), 1.0f) << "7 in the file";
    struct Case {
        // The last case needs care in any limiting code: comparisons with NaN are false, so a
        // plain clamp would let it through. The expected 0 also catches that, since NaN equals
        // nothing.
        float written, held;
    } cases[] = {{0.4f, 0.4f}, {-1, 0}, {2, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    const FieldInfo* field = sound->classInfo()->field("volume");
    for (const auto& c : cases) {
        sound->setVolume(c.written);
        EXPECT_EQ(sound->volume(), c.held) << c.written;
        // Put back to a value that no case expects, so that the write through the field cannot
        // pass on what the setter left behind.
        sound->setVolume(0.5f);
        field->setScalar(*sound, -1, ScalarValue(c.written));
        EXPECT_EQ(sound->volume(), c.held) << c.written;
    }
}

TEST(AudioPoint, RecordsTheClipThePointAndTheHeldVolume) {
    Audio a;
    ASSERT_TRUE(a.loaded) << a.report();
    // 1.5 is held to 1. The entry names no source, because no component stands behind a clip
    // played at a point.
    AudioPoint::playClipAtPoint(a.engine, ResourceRef{"Click"}, {1, 2, 3}, 1.5f);
    AudioPoint::playClipAtPoint(a.engine, ResourceRef{}, {0, 0, 0});  // no clip: nothing
    ASSERT_EQ(a.log.entries().size(), 1u);
    const auto& e = a.log.entries().front();
    EXPECT_EQ(e.request, Request::AtPoint);
    EXPECT_EQ(e.source, "");
    EXPECT_EQ(e.clip, "Click");
    EXPECT_EQ(e.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(e.volume, 1.0f);
}

TEST(AudioLog, KeepsTheNewestEntriesWhenFull) {
    AudioLog log;
    // Five more than fit: c0 to c4 are dropped, oldest first, which leaves c5 at the front and a
    // full log.
    for (std::size_t i = 0; i < AudioLog::kMaxEntries + 5; ++i)
        log.record({Request::AtPoint, "", "c" + std::to_string(i), 1, {}, i});
    EXPECT_EQ(log.entries().size(), AudioLog::kMaxEntries);
    EXPECT_EQ(log.dropped(), 5u);
    EXPECT_EQ(log.entries().front().clip, "c5");
    log.forget();
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
}  // namespace cb
