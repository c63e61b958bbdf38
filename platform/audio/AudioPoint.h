#pragma once
// Playing a clip once at a point in the world, with no audio source of the caller's own (hits,
// deaths, pickups).
//
// - Headless nothing sounds; the request goes to the engine's AudioLog (source "") when there
//   is one. The volume is held in 0..1. A request with no clip is skipped with a debug line.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Math.h"

namespace cb {

class Engine;

class AudioPoint {
public:
    static void playClipAtPoint(Engine& engine, const ResourceRef& clip, Vec3 position, float volume = 1.0f);
};

}  // namespace cb
