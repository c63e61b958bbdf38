/*
 * Shows an engine's run in a window and sets its pace. `watchInWindow` opens the window and hands
 * it to an engine system, whose end-of-frame hook looks for the closing of the window, sleeps
 * until the wall clock has caught up, then draws if a draw is due.
 */
#include "app/window/WindowWatch.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "app/window/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"

namespace cb {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::microseconds kDrawEvery{16667};

class WindowWatch : public EngineSystem {
public:
    WindowWatch(Engine& engine, std::unique_ptr<GameWindow> window, double speed)
        : engine_(engine), window_(std::move(window)), speed_(speed), runStart_(engine.time().realTime()) {}

    void endOfFrame() override {
        // Once closed, the frames still to come run without pacing or drawing.
        if (closed_) return;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) {
                closed_ = true;
                Log::info("autoplay: the window was closed");
                engine_.requestQuit();
                return;
            }
        // Measured from the start of the run and not from the last frame, so late frames do not
        // add up: at speed 4, the frame at 8 run seconds is due 2 wall seconds after the start.
        const auto due = wallStart_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                          (engine_.time().realTime() - runStart_) / speed_));
        Clock::time_point now = Clock::now();
        if (now < due) {
            std::this_thread::sleep_until(due);
            // Takes the planned time, so that oversleeping does not push the next draw back.
            now = due;
        }
        if (now < nextDraw_) return;
        window_->draw(engine_);
        window_->present();
        nextDraw_ = now + kDrawEvery;
    }

private:
    Engine& engine_;
    std::unique_ptr<GameWindow> window_;
    double speed_;
    double runStart_;
    Clock::time_point wallStart_ = Clock::now();
    Clock::time_point nextDraw_{};
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<EngineSystem> watchInWindow(Engine& engine, double speed, std::string& why) {
    WindowSettings settings;
    settings.vsync = false;  // the watcher paces the run itself
    settings.audio = false;
    settings.title = "Cellblock autoplay";
    auto window = GameWindow::open(settings, why);
    if (!window) return nullptr;
    Log::info("autoplay: watching in a window of ", window->width(), " x ", window->height(), " pixels at ", speed,
              " x real speed");
    return std::make_unique<WindowWatch>(engine, std::move(window), speed);
}

}  // namespace cb
