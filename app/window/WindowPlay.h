#pragma once
// `cellblock play` in a window: opens it, plays the host's engine until the window is closed, the
// game quits or `seconds` of game time have passed (0: no limit).

#include <string>

namespace cb {

class GameHost;

// -1 with `why` set when no window can be opened (the caller falls back); otherwise the exit code.
int playInWindow(GameHost& host, double seconds, std::string& why);

}  // namespace cb
