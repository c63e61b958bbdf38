#include "app/terminal/TerminalFrontEnd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

class TerminalScreen : public ::testing::Test {
protected:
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

// Content texts are text: a title-setting or screen-clearing sequence in a label is shown in caret
// form, never sent; and a line longer than the terminal wraps at a space instead of being cut.
TEST_F(TerminalScreen, ContentTextsAreShownAsTextAndWrapAtTheWidth) {
    engine().runFrame();
    Text* label = nullptr;
    engine().scene().forEachObject([&](SceneObject& o) {
        if (Text* t = o.getComponent<Text>(); t && t->text() == "Your privacy") label = t;
        return label == nullptr;
    });
    ASSERT_NE(label, nullptr);
    label->setText(
        "Title\x1b]2;pwned\x07 clear\x1b[2J csi\xc2\x9b"
        "31m del\x7f tab\tend\nsecond line");
    front_.compose(engine(), {20, 60}, screen_);
    for (const char* sent : {"\x1b]", "\x07", "\x1b[2J", "\xc2\x9b", "\x7f"})
        EXPECT_EQ(screen_.find(sent), std::string::npos) << "sent to the terminal: " << sent;
    EXPECT_TRUE(shows("Title^[]2;pwned^G clear^[[2J csi?31m del^? tab end")) << screen_;
    EXPECT_TRUE(shows("second line")) << "a line break in a text is a new line";

    const std::string words =
        "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty";
    label->setText(words + " \xc3\xa9t\xc3\xa9");
    front_.compose(engine(), {20, 60}, screen_);
    std::string joined;
    for (const std::string& line : front_.lines()) {
        std::size_t chars = 0;
        for (const char c : line) chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        EXPECT_LE(chars, 60u) << line;
        if (line.rfind("One", 0) == 0 || (!joined.empty() && joined.size() < words.size() + 6)) joined += line + " ";
    }
    EXPECT_EQ(joined.substr(0, words.size()), words) << "every word is there, in order";
    EXPECT_NE(joined.find("\xc3\xa9t\xc3\xa9"), std::string::npos) << "a character of two bytes is kept whole";
}

// With more than nine choices a digit waits for the next or for Enter; with nine or fewer it
// presses at once; Backspace takes a typed digit back.
TEST_F(TerminalScreen, ChoicesPastNineAreTypedAsTheirNumbers) {
    engine().prefs().setInt("agree", 1);
    ASSERT_TRUE(engine().scenes().loadNow("MyPlayerSelection"));
    engine().runFrame();
    front_.compose(engine(), {40, 120}, screen_);
    ASSERT_GE(front_.choices().size(), 12u);
    const int before = engine().prefs().getInt("MyPlayers", 0);
    front_.press(engine(), {TermKey::Char, '1'});
    front_.compose(engine(), {40, 120}, screen_);
    EXPECT_TRUE(shows("Choice 1: Enter presses it")) << screen_;
    front_.press(engine(), {TermKey::Backspace, 0});
    front_.compose(engine(), {40, 120}, screen_);
    EXPECT_FALSE(shows("Choice 1")) << "taken back";
    EXPECT_TRUE(shows("Type a choice's number, then Enter"));
    // "2" can begin no longer number among twelve: it presses the ">" arrow at once.
    front_.press(engine(), {TermKey::Char, '2'});
    engine().runFrame();
    EXPECT_EQ(engine().prefs().getInt("MyPlayers", 0), before + 1) << "the next character is shown";
    // "1" then Enter is choice 1 (the "<" arrow).
    front_.compose(engine(), {40, 120}, screen_);
    front_.press(engine(), {TermKey::Char, '1'});
    front_.press(engine(), {TermKey::Enter, 0});
    engine().runFrame();
    EXPECT_EQ(engine().prefs().getInt("MyPlayers", 0), before) << "back to the first";
    EXPECT_FALSE(engine().input().key(KeyCode::Enter)) << "the Enter was the choice's, not the game's";
}

TEST_F(TerminalScreen, TooSmallATerminalAsksForALargerOne) {
    front_.compose(engine(), {10, 40}, screen_);
    ASSERT_EQ(front_.lines().size(), 1u);
    EXPECT_TRUE(shows("Please make the terminal larger: at least 60 x 20 (it is 40 x 10)."));
}

}  // namespace
}  // namespace cb
