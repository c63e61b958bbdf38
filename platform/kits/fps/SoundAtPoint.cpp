/*
 * Checks a clip's settings and plays it once at a world position through AudioPoint, which gets
 * only the clip, the point and the volume.
 */
#include "platform/kits/fps/SoundAtPoint.h"

#include "platform/audio/AudioPoint.h"
#include "platform/core/Log.h"

namespace cb {

void SoundAtPoint::play(Engine& engine, const ResourceRef& clip, Vec3 position, const Settings& settings) {
    if (!clip) return;
    // The negated test catches a NaN pitch too.
    if (!(settings.pitch > 0.0f) || settings.maxDistance < settings.minDistance)
        Log::warning("SoundAtPoint: clip ", clip.name, " has pitch ", settings.pitch, " and distances ",
                     settings.minDistance, "..", settings.maxDistance, "; playing it plainly");
    AudioPoint::playClipAtPoint(engine, clip, position, settings.volume);
}

}  // namespace cb
