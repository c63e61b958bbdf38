// The window's play loop under a real display server, without vsync (as under Xvfb and on many
// laptops): the game runs at the wall clock's speed whatever the drawing does, the splash lasts
// its seven seconds, the frame-rate label counts frames drawn, and a window resized to a pixel or
// minimised neither breaks nor hurries the game. The pacer's own arithmetic is pinned beside it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "app/GameHost.h"
#include "app/window/FramePacer.h"
#include "app/window/GameWindow.h"
#include "app/window/WindowPlay.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneManager.h"
#include "platform/render/DrawnFrames.h"
#include "tests/app/window/WindowTestSupport.h"

namespace cb {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(FramePacer, TakesTheStepsTheWallClockCallsForAndDropsTheBacklogOfAStall) {
    const Clock::time_point t0{};
    FramePacer pacer(0.010, t0);
    EXPECT_EQ(pacer.take(t0, 100), 1) << "the first step is due at once";
    EXPECT_EQ(pacer.take(t0 + milliseconds(5), 100), 0);
    EXPECT_EQ(pacer.take(t0 + milliseconds(10), 100), 1);
    EXPECT_EQ(pacer.take(t0 + milliseconds(45), 100), 3) << "the steps of 20, 30 and 40 ms";
    EXPECT_EQ(pacer.take(t0 + milliseconds(45), 100), 0);
    EXPECT_EQ(pacer.take(t0 + milliseconds(95), 2), 2) << "no more than asked for at a time";
    EXPECT_EQ(pacer.take(t0 + milliseconds(95), 100), 3) << "the rest follows";
    // A stall of ten seconds: the steps are not caught up in a burst.
    const auto after = t0 + milliseconds(10'095);
    EXPECT_EQ(pacer.take(after, 100), 100);
    EXPECT_LE(pacer.nextDue(), after + milliseconds(10));
    EXPECT_EQ(pacer.take(after + milliseconds(10), 100), 1) << "then steps go on at the clock's pace";
    EXPECT_EQ(pacer.wait(after + milliseconds(10)), std::chrono::duration_cast<Clock::duration>(milliseconds(5)))
        << "waits are sliced";
}

class WindowPacing : public ::testing::Test {
protected:
    void SetUp() override {
        opening_ = GameHost::open(GameHostSettings{});
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str() << opening_.storeRefusal;
        engine().prefs().setInt("agree", 1);  // a later run: the splash shows at once
        WindowSettings ws;
        ws.audio = false;
        ws.vsync = false;
        windowtest::TestWindow opened = windowtest::openTestWindow(ws);
        if (!opened.skip.empty()) GTEST_SKIP() << opened.skip;
        window_ = std::move(opened.window);
        ASSERT_TRUE(window_) << opened.failure;
        ASSERT_TRUE(opening_.host->start());
    }
    Engine& engine() { return opening_.host->engine(); }

    GameHostOpening opening_;
    std::unique_ptr<GameWindow> window_;
};

TEST_F(WindowPacing, TenSecondsOfPlayAreTenSecondsOfWallTimeAndTheSplashLastsSeven) {
    const auto began = Clock::now();
    double splashEnded = 0;
    PacedPlay play;
    play.seconds = 10;
    int drawn = 0;
    play.afterDraw = [&] {
        ++drawn;
        if (splashEnded == 0 && engine().scene().name() != "Splash") splashEnded = secondsSince(began);
    };
    ASSERT_EQ(engine().scene().name(), "Splash");
    playPaced(*window_, engine(), play);
    const double wall = secondsSince(began);
    EXPECT_NEAR(wall, 10.0, 1.0);
    EXPECT_NEAR(engine().time().time(), wall, wall * 0.1) << "game time follows the wall clock";
    EXPECT_NEAR(splashEnded, 7.0, 0.7) << "the splash's seven seconds are seven seconds";
    EXPECT_GT(drawn, 100) << "the frames were drawn as they ran";
    ASSERT_TRUE(engine().service<DrawnFrames>());
    EXPECT_EQ(engine().service<DrawnFrames>()->frames(), static_cast<std::uint64_t>(drawn));
}

TEST_F(WindowPacing, ADisplayThatCannotKeepUpDrawsFewerFramesOfTheSameGameTime) {
    PacedPlay play;
    play.seconds = 3;
    int drawn = 0;
    play.afterDraw = [&] {
        ++drawn;
        std::this_thread::sleep_for(milliseconds(50));  // a display that manages 20 frames a second
    };
    const auto began = Clock::now();
    playPaced(*window_, engine(), play);
    const double wall = secondsSince(began);
    EXPECT_NEAR(engine().time().time(), wall, wall * 0.1);
    EXPECT_LT(drawn, 70);
    EXPECT_GT(engine().time().frameCount(), 160u) << "the frames of three seconds ran all the same";
}

TEST_F(WindowPacing, AWindowOfOnePixelOrMinimisedGoesOnAtRealSpeed) {
    for (const bool minimise : {false, true}) {
        SCOPED_TRACE(minimise ? "minimised" : "one pixel");
        if (minimise) {
            window_->resize(640, 360);
            SDL_ShowWindow(SDL_GL_GetCurrentWindow());
            SDL_MinimizeWindow(SDL_GL_GetCurrentWindow());
        } else {
            window_->resize(1, 1);
        }
        const double gameBefore = engine().time().time();
        const auto began = Clock::now();
        PacedPlay play;
        play.seconds = 2;
        playPaced(*window_, engine(), play);
        const double wall = secondsSince(began);
        EXPECT_NEAR(engine().time().time() - gameBefore, wall, wall * 0.1);
        SDL_RestoreWindow(SDL_GL_GetCurrentWindow());
    }
}

}  // namespace
}  // namespace cb
