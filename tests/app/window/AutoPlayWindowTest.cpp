// Watching the bot: the run in the window is the headless run, frame for frame, only drawn; a
// person can stop it at any speed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AutoPlay.h"
#include "app/window/WindowWatch.h"
#include "platform/core/EngineSystem.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that the comparison is byte for byte; a file that cannot be opened gives an
// empty string.
std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AutoPlayInWindow, PlaysTheSameRunAsHeadless) {
    test::ContentFolder scratch;
    AutoPlayOptions options;
    options.walkthroughs = fs::path(CELLBLOCK_SOURCE_DIR) / "tests/app/fixtures/walkthroughs";
    options.trace = scratch.root() / "headless.jsonl";
    std::ostringstream out, err;
    ASSERT_EQ(autoplay(options, out, err).exitCode, 0) << err.str();
    const std::string headless = readAll(*options.trace);

    int watchers = 0;
    options.trace = scratch.root() / "window.jsonl";
    // Called with the run's engine; counting only the watchers that were made shows below that one
    // window served the whole run.
    options.watch = [&](Engine& engine, std::string& why) {
        auto watcher = watchInWindow(engine, 1000, why);
        if (watcher) ++watchers;
        return watcher;
    };
    std::ostringstream windowOut, windowErr;
    const AutoPlaySummary watched = autoplay(options, windowOut, windowErr);
    // Checked before the exit code, so a machine without a display skips the test instead of
    // failing it.
    if (windowErr.str().find("no window (no display") != std::string::npos)
        GTEST_SKIP() << "no display server could be started: " << windowErr.str();
    ASSERT_EQ(watched.exitCode, 0) << windowErr.str();
    EXPECT_EQ(watchers, 1);
    EXPECT_EQ(watched.levelsWon, 31);
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not two whole
    // traces.
    EXPECT_TRUE(readAll(*options.trace) == headless) << "the watched run differs from the headless one";
}

// Stopping a slow watched run: a signal or the window's close ends it within moments, saying it
// was stopped and how, with the stopped run's own exit status, never as a level that failed.
TEST(AutoPlayInWindow, AStopEndsASlowRunAtOnceAndSaysItWasStopped) {
    struct Case {
        // Serves both as the trace label and as the exact reason looked for in the run's error
        // text.
        const char* how;
        int signal;  // 0: the window is closed
    };
    for (const Case c : {Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"the window was closed", 0}}) {
        SCOPED_TRACE(c.how);
        AutoPlayOptions options;
        options.walkthroughs = fs::path(CELLBLOCK_SOURCE_DIR) / "tests/app/fixtures/walkthroughs";
        // Atomic because the thread running autoplay sets it while the stopper thread reads it.
        std::atomic<bool> watching{false};
        options.watch = [&](Engine& engine, std::string& why) {
            auto watcher = watchInWindow(engine, 0.01, why);  // a frame every 1.7 s
            watching = watcher != nullptr;
            return watcher;
        };
        std::chrono::steady_clock::time_point stoppedAt;
        // autoplay blocks this thread until the run ends, so the stop has to come from a second
        // one, after 1.5 s to let the window open.
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // With no window there is nothing to stop, and a raised SIGTERM or SIGINT left at its
            // default action would end the whole test program.
            if (!watching) return;
            stoppedAt = std::chrono::steady_clock::now();
            if (c.signal) {
                std::raise(c.signal);
            } else {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                // SDL copies the event into its queue, which other threads may push to, so the
                // local variable can go out of scope.
                SDL_PushEvent(&quit);
            }
        });
        std::ostringstream out, err;
        const AutoPlaySummary run = autoplay(options, out, err);
        // Taken before the join, so the time measured covers only the run's own ending.
        const auto ended = std::chrono::steady_clock::now();
        // The join must come before stoppedAt is read, since that variable is not atomic, and
        // before the skip below, since destroying a thread that is still joinable terminates the
        // program.
        stopper.join();
        if (!watching) GTEST_SKIP() << "no display server could be started: " << err.str();
        EXPECT_EQ(run.exitCode, kAutoPlayStopped) << err.str();
        EXPECT_NE(err.str().find(std::string("autoplay: the run was stopped (") + c.how + ")"), std::string::npos)
            << err.str();
        EXPECT_EQ(err.str().find("expected"), std::string::npos) << "a stopped run is no failure: " << err.str();
        // Half a second is well under the 1.7 s between frames, so a stop that had to sit out a
        // full frame interval would fail here.
        EXPECT_LT(std::chrono::duration<double>(ended - stoppedAt).count(), 0.5) << "stopped within moments";
    }
}

}  // namespace
}  // namespace cb
