#pragma once
// `cellblock play` in a window: opens it, plays the host's engine until the window is closed, the
// game quits or `seconds` of real time have passed (0: no limit).
//
// - The game is paced to the wall clock (FramePacer): fixed engine frames of the engine's frame
//   delta, as many as real time calls for, and one draw after them, as often as the display
//   lets the window swap. Without vsync, on a fast or slow display, a minimised window or one
//   resized to a pixel, a second of play is a second of game time.

#include <functional>
#include <string>

namespace cb {

class Engine;
class GameHost;
class GameWindow;
class ContentWatcher;
class InputSink;

struct PacedPlay {
    double seconds = 0;               // real seconds to play; 0: until closed or quit
    std::function<void()> afterDraw;  // called after each frame drawn (tests, pictures)
};

// -1 with `why` set when no window can be opened (the caller falls back); otherwise the exit code.
// Input goes through `sink` when there is one (a recording); `watcher` (play --watch) is looked
// at after each frame drawn, and what it says is shown.
int playInWindow(GameHost& host, double seconds, InputSink* sink, ContentWatcher* watcher, std::string& why);

// What the window does with a watcher after a frame drawn: look at the content, and show.
void showWatched(GameWindow& window, Engine& engine, ContentWatcher& watcher);

// The loop itself, on a window already open.
int playPaced(GameWindow& window, Engine& engine, const PacedPlay& play);

}  // namespace cb
