/*
 * Checks the text screen and the keys of the front end against a game host in the same process,
 * with no real terminal. The screen tests compose the engine's state into lines for a given size,
 * then read those lines and the numbered choices. Keys go back through press, and their effects
 * are read from the engine's preferences and input. A held key is let go by a separate call,
 * releaseExpired, which the key test makes before each further frame.
 */
#include "app/terminal/TerminalFrontEnd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"

namespace cb {
namespace {

// quiet_ is declared first, so it exists before the host opens and is destroyed after it.
class TerminalScreen : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so the tests can use the host
    // without checking it again.
    void SetUp() override {
        opening_ = GameHost::open(GameHostSettings{});
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str();
        ASSERT_TRUE(opening_.host->start());
    }
    Engine& engine() { return opening_.host->engine(); }
    bool shows(std::string_view text) const {
        return std::any_of(front_.lines().begin(), front_.lines().end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The map's row and column of the first `mark`, or {-1, -1}.
    std::pair<int, int> find(char mark) const {
        for (std::size_t row = 0; row < front_.lines().size(); ++row) {
            const std::string& l = front_.lines()[row];
            // Map rows begin with '|'; other lines are skipped so that a mark in ordinary text is
            // not taken for the map's. The border itself is column 0.
            if (l.empty() || l[0] != '|') continue;
            if (const auto col = l.find(mark); col != std::string::npos)
                return {static_cast<int>(row), static_cast<int>(col)};
        }
        return {-1, -1};
    }

    LogCapture quiet_;
    GameHostOpening opening_;
    TerminalFrontEnd front_;
    std::string screen_;
};

TEST_F(TerminalScreen, NumbersTheButtonsAndPressesTheChosenOne) {
    engine().runFrame();
    front_.compose(engine(), {40, 120}, screen_);
    EXPECT_TRUE(shows("Your privacy"));
    EXPECT_TRUE(shows("[1] Privacy policy"));
    EXPECT_TRUE(shows("[2] Agree"));
    ASSERT_EQ(front_.choices().size(), 2u);
    EXPECT_FALSE(shows("+---")) << "a front-end screen has no map";
    // press answers whether to go on: true even for a number without a choice, false for Ctrl-Q.
    EXPECT_TRUE(front_.press(engine(), {TermKey::Char, '2'}));
    EXPECT_EQ(engine().prefs().getInt("agree", 0), 1);
    EXPECT_TRUE(front_.press(engine(), {TermKey::Char, '9'})) << "a number with no choice is ignored";
    EXPECT_FALSE(front_.press(engine(), {TermKey::Char, '\x11'})) << "Ctrl-Q quits";
}

TEST_F(TerminalScreen, ALevelShowsAMapAroundThePlayerWithItsPickups) {
    ASSERT_TRUE(engine().scenes().loadNow("RollingBall"));
    engine().runFrame();
    front_.compose(engine(), {40, 120}, screen_);
    const auto [playerRow, playerCol] = find('@');
    ASSERT_GE(playerRow, 0) << screen_;
    const auto [pickupRow, pickupCol] = find('$');
    ASSERT_GE(pickupRow, 0) << "the pickups lie around the ball\n" << screen_;
    // The first pickup lies 6 m east of the ball: six columns right, on the same row.
    EXPECT_NE(std::find_if(front_.lines().begin(), front_.lines().end(),
                           [&, col = playerCol](const std::string& l) {
                               // The length is tested first so that a short line is not indexed
                               // past its end: with the ball at column 60, a line needs at least
                               // 67 characters.
                               return l.size() > static_cast<std::size_t>(col + 6) && l[0] == '|' &&
                                      l[static_cast<std::size_t>(col + 6)] == '$';
                           }),
              front_.lines().end())
        << screen_;
}

TEST_F(TerminalScreen, ArrowKeysAreHeldForAMomentThenLetGo) {
    front_.press(engine(), {TermKey::Up, 0});
    engine().runFrame();
    EXPECT_TRUE(engine().input().key(KeyCode::Up));
    // The hold must run out within these 20 rounds, while the letter below is gone after a single
    // release.
    for (int i = 0; i < 20; ++i) {
        front_.releaseExpired(engine());
        engine().runFrame();
    }
    EXPECT_FALSE(engine().input().key(KeyCode::Up));
    front_.press(engine(), {TermKey::Char, 'f'});
    EXPECT_TRUE(engine().input().key(KeyCode::F)) << "the get-in key";
    front_.releaseExpired(engine());
    EXPECT_FALSE(engine().input().key(KeyCode::F)) << "a letter is pressed for one frame";
}

TEST_F(TerminalScreen, TooSmallATerminalAsksForALargerOne) {
    // The size is rows, then columns, but the message names columns first: {10, 40} reads as 40 x
    // 10.
    front_.compose(engine(), {10, 40}, screen_);
    ASSERT_EQ(front_.lines().size(), 1u);
    EXPECT_TRUE(shows("Please make the terminal larger: at least 60 x 20 (it is 40 x 10)."));
}

}  // namespace
}  // namespace cb
