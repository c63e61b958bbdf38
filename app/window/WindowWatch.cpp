/*
 * Shows an autoplay run in a window and holds it to a chosen multiple of real time. watchInWindow
 * checks the speed, opens a silent window without vsync and gives it to a WindowWatch, whose
 * endOfFrame waits for the pacer, then draws if a draw is due. Closing the window and stop signals
 * both end in `stop`, which records the first reason and asks the engine to quit.
 */
#include "app/window/WindowWatch.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <thread>

#include "app/window/FramePacer.h"
#include "app/window/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {
namespace {

using Clock = FramePacer::Clock;
constexpr std::chrono::microseconds kDrawEvery{16667};
constexpr std::array kStopSignals{SIGINT, SIGTERM};

// A handler may portably write little more than a volatile sig_atomic_t, so the signal is only
// noted here and acted on in goesOn.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void noteStopSignal(int signal) { g_stopSignal = signal; }

class WindowWatch : public AutoPlayWatch {
public:
    // Dividing by the speed shortens the wall time of a frame: a delta of 1/60 s at speed 4 makes
    // a step of 1/240 s.
    WindowWatch(Engine& engine, std::unique_ptr<GameWindow> window, double speed)
        : engine_(engine), window_(std::move(window)), pacer_(engine.settings().frameDelta / speed, Clock::now()) {
        // The run is stopped here, between frames, rather than wherever a signal lands.
        g_stopSignal = 0;
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
            struct sigaction note {};
            note.sa_handler = noteStopSignal;
            sigemptyset(&note.sa_mask);
            ::sigaction(kStopSignals[i], &note, &previous_[i]);
        }
    }
    ~WindowWatch() override {
        // Puts back the handlers saved by the constructor, so signals act as before once the watch
        // is gone.
        for (std::size_t i = 0; i < kStopSignals.size(); ++i) ::sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    const std::string& stopped() const override { return stopped_; }

    void endOfFrame() override {
        if (!stopped_.empty() || !goesOn()) return;
        // This frame is one step of the run; it shows once the wall clock has reached it.
        Clock::time_point now = Clock::now();
        // Takes at most one step, since one engine frame has just ended; events and signals are
        // looked at after each sleep.
        while (pacer_.take(now, 1) == 0) {
            std::this_thread::sleep_for(pacer_.wait(now));
            if (!goesOn()) return;
            now = Clock::now();
        }
        // Too early or hidden: the frame has still been paced, only its picture is left out.
        if (now < nextDraw_ || !window_->showing()) return;
        window_->draw(engine_);
        window_->present();
        nextDraw_ = now + kDrawEvery;
    }

private:
    // Takes the window's events and a signal; false once the run is to stop.
    bool goesOn() {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) stop("the window was closed");
        // The events come first, so a closed window wins over a signal noted in the same pass.
        if (const int signal = g_stopSignal; signal != 0 && stopped_.empty())
            stop(signal == SIGINT ? "SIGINT" : "SIGTERM");
        return stopped_.empty();
    }
    void stop(std::string how) {
        if (!stopped_.empty()) return;
        stopped_ = std::move(how);
        Log::info("autoplay: stopped (", stopped_, ")");
        engine_.requestQuit();
    }

    Engine& engine_;
    std::unique_ptr<GameWindow> window_;
    FramePacer pacer_;
    Clock::time_point nextDraw_{};
    std::string stopped_;
    std::array<struct sigaction, kStopSignals.size()> previous_{};
};

}  // namespace

std::unique_ptr<AutoPlayWatch> watchInWindow(Engine& engine, double speed, std::string& why) {
    // Written as a negated range so that a NaN speed, which fails both comparisons, is refused
    // too.
    if (!(speed >= kMinSpeed && speed <= kMaxSpeed)) {
        why = "the speed is outside " + std::to_string(kMinSpeed) + " .. " + std::to_string(kMaxSpeed);
        return nullptr;
    }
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
