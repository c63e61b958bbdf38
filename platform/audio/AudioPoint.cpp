/*
 * Turns a request to sound a clip at a point into an AudioLog entry with an empty source, and does
 * nothing more when the clip or the log is absent.
 */
#include "platform/audio/AudioPoint.h"

#include "platform/audio/AudioLog.h"
#include "platform/core/ClampedFloat.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

void AudioPoint::playClipAtPoint(Engine& engine, const ResourceRef& clip, Vec3 position, float volume) {
    if (!clip) {
        Log::debug("audio: a clip to play at ", position, " with no clip");
        return;
    }
    if (AudioLog* log = AudioLog::of(engine))
        log->record({AudioLog::Request::AtPoint, "", clip.name, ClampedFloat::unitRule(nullptr, volume), position,
                     engine.time().frameCount()});
}

}  // namespace cb
