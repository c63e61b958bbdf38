#pragma once
// Watching `cellblock autoplay`: a window that shows the bot's run as it plays, at real speed or
// `speed` times faster. It only watches: the bot gives every input, the window takes none but its
// own closing, which asks the engine to quit (the bot then stops).
//
// - It is an engine system: at the end of every frame it holds the run back until the wall clock
//   has caught up with the run's clock divided by `speed`, then draws the frame. When drawing falls
//   behind (a faster speed than the renderer can draw), frames are drawn at most 60 times a wall
//   second and the ones between only run, so the run keeps its speed.
// - Silent: the bot's run at many times real speed would make no sound worth hearing.

#include <memory>
#include <string>

namespace cb {

class Engine;
class EngineSystem;

// Null, with `why` set, when no window can be opened.
std::unique_ptr<EngineSystem> watchInWindow(Engine& engine, double speed, std::string& why);

}  // namespace cb
