/*
 * Plays the game in a window against the wall clock. playInWindow opens the window and hands it to
 * playPaced, whose loop polls events, runs the fixed steps the FramePacer says are due, then draws
 * once. A watcher is polled from the after-draw callback, so content changes between frames and
 * not inside a step.
 */
#include "app/window/WindowPlay.h"

#include <algorithm>
#include <cmath>

#include "app/GameHost.h"
#include "app/watch/ContentWatcher.h"
#include "app/window/FramePacer.h"
#include "app/window/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

void showWatched(GameWindow& window, Engine& engine, ContentWatcher& watcher) {
    // The count is compared across the poll, so the window hears of a new scene only if this poll
    // reloaded; the notice is passed on regardless.
    const int before = watcher.reloads();
    watcher.poll(ContentWatcher::Clock::now());
    if (watcher.reloads() != before) window.sceneReplaced(engine);
    window.setNotice(watcher.notice());
}

int playInWindow(GameHost& host, double seconds, InputSink* sink, ContentWatcher* watcher, std::string& why) {
    auto window = GameWindow::open(WindowSettings{}, why);
    if (!window) return -1;
    window->setInputSink(sink);
    Log::info("window: ", window->width(), " x ", window->height(), " pixels; ", window->audioStatus());
    PacedPlay play;
    play.seconds = seconds;
    if (watcher) play.afterDraw = [&] { showWatched(*window, host.engine(), *watcher); };
    return playPaced(*window, host.engine(), play);
}

int playPaced(GameWindow& window, Engine& engine, const PacedPlay& play) {
    using Clock = FramePacer::Clock;
    const double step = engine.settings().frameDelta;
    const auto began = Clock::now();
    const auto end =
        play.seconds > 0
            ? began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(play.seconds))
            : Clock::time_point::max();
    // The backlog a stall may leave is caught up to the pacer's bound, in steps.
    const auto most = static_cast<int>(std::max(
        1.0, std::ceil(std::chrono::duration<double>(FramePacer::kMostBehind).count() / std::max(step, 1e-6))));
    FramePacer pacer(step, began);
    while (window.poll(engine)) {
        const auto now = Clock::now();
        if (now >= end) break;
        const int steps = pacer.take(now, most);
        // A quit asked for by one step drops the steps still due, and the check below leaves
        // before drawing.
        for (int i = 0; i < steps && !engine.quitRequested(); ++i) window.step(engine, step);
        if (engine.quitRequested()) break;
        if (steps > 0 && window.showing()) {
            window.draw(engine);
            window.present();
            if (play.afterDraw) play.afterDraw();
            continue;
        }
        // Reached when no step was due or the window is not showing. The wait is cut at `end`, so
        // a time limit is not overslept.
        window.waitForEvents(std::min(pacer.wait(Clock::now()), end - Clock::now()));
    }
    return 0;
}

}  // namespace cb
