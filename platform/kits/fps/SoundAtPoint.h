#pragma once
// The kit's audio-at-point service: a clip played once at a world position, with no audio
// source of the caller's own (death cries, pickups, shots of NPCs that carry no source).
//
// - volume and blend are held in 0..1; pitch, minDistance and maxDistance (metres) are what a
//   spatial mixer would use. Headless nothing sounds and only the clip, the point and the volume
//   reach the engine's AudioLog (through AudioPoint); the rest is checked and otherwise carried.
// - No clip: skipped quietly. A non-positive pitch or a maxDistance below minDistance is bad
//   content: one warning line names the clip, and the clip plays with pitch 1 and the distances
//   swapped into order.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Math.h"

namespace cb {

class Engine;

class SoundAtPoint {
public:
    struct Settings {
        float volume = 1.0f;
        float blend = 1.0f;  // 0 flat, 1 fully positioned
        float pitch = 1.0f;
        float minDistance = 1.0f;
        float maxDistance = 500.0f;
    };

    static void play(Engine& engine, const ResourceRef& clip, Vec3 position, const Settings& settings);
    static void play(Engine& engine, const ResourceRef& clip, Vec3 position, float volume = 1.0f) {
        Settings s;
        s.volume = volume;
        play(engine, clip, position, s);
    }
};

}  // namespace cb
