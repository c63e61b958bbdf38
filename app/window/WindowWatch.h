#pragma once
// Watching `cellblock autoplay`: a window that shows the bot's run as it plays, at real speed or
// `speed` times faster. It only watches: the bot gives every input, the window takes none but its
// own closing.
//
// - It is an engine system: at the end of every frame it holds the run back until the wall clock
//   has caught up with that frame (FramePacer: each frame is a step of 1/fps / `speed` wall
//   seconds), then draws it. When drawing falls behind (a faster speed than the renderer can
//   draw), frames are drawn at most 60 times a wall second and the ones between only run, so the
//   run keeps its speed.
// - It waits in short slices and looks at its events and signals between them: closing the
//   window, SIGINT or SIGTERM stop the run within a slice at any speed. It then asks the engine
//   to quit, and `stopped` says how ("the window was closed", "SIGTERM").
// - `speed` is held to kMinSpeed .. kMaxSpeed.
// - Silent: the bot's run at many times real speed would make no sound worth hearing.

#include <memory>
#include <string>

#include "app/AutoPlay.h"

namespace cb {

class Engine;

inline constexpr double kMinSpeed = 0.01;
inline constexpr double kMaxSpeed = 1000;

// Null, with `why` set, when no window can be opened.
std::unique_ptr<AutoPlayWatch> watchInWindow(Engine& engine, double speed, std::string& why);

}  // namespace cb
