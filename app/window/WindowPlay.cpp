/*
 * Opens a window and runs the host's engine in it frame by frame until the window or the time
 * limit ends the loop.
 */
#include "app/window/WindowPlay.h"

#include "app/GameHost.h"
#include "app/window/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

int playInWindow(GameHost& host, double seconds, std::string& why) {
    auto window = GameWindow::open(WindowSettings{}, why);
    if (!window) return -1;
    Log::info("window: ", window->width(), " x ", window->height(), " pixels; ", window->audioStatus());
    Engine& engine = host.engine();
    double played = 0;
    while (window->frame(engine)) {
        // With a frameDelta of 0.02, a limit of 10 ends the loop after about 500 frames.
        played += engine.settings().frameDelta;
        if (seconds > 0 && played >= seconds) break;
    }
    return 0;
}

}  // namespace cb
