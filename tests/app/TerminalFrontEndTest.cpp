#include "app/terminal/TerminalFrontEnd.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameHost.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionDirector.h"
#include "mission/My_Game_Manager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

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
    // The keys that move: the arrows, and W A S D in either case, which walk, step and drive.
    for (const auto& [press, code] :
         {std::pair{TermKeyPress{TermKey::Up, 0}, KeyCode::Up}, std::pair{TermKeyPress{TermKey::Char, 'w'}, KeyCode::W},
          std::pair{TermKeyPress{TermKey::Char, 'D'}, KeyCode::D}}) {
        SCOPED_TRACE(static_cast<int>(code));
        front_.press(engine(), press);
        for (int i = 0; i < 4; ++i) {
            front_.releaseExpired(engine());
            engine().runFrame();
        }
        EXPECT_TRUE(engine().input().key(code)) << "still held a few frames on";
        for (int i = 0; i < 20; ++i) {
            front_.releaseExpired(engine());
            engine().runFrame();
        }
        EXPECT_FALSE(engine().input().key(code));
    }
    front_.press(engine(), {TermKey::Char, 'f'});
    EXPECT_TRUE(engine().input().key(KeyCode::F)) << "the get-in key";
    front_.releaseExpired(engine());
    EXPECT_FALSE(engine().input().key(KeyCode::F)) << "a letter is pressed for one frame";
}

TEST(TerminalBearing, SaysTheDistanceTheCompassAndTheTurnFromTheFacing) {
    struct Case {
        Vec3 to;
        float facing;
        const char* says;
    };
    const Case cases[] = {
        {{0, 0, 20}, 0, "20 m north (0\u00b0), ahead"},
        {{0, 0, 20}, 355, "20 m north (0\u00b0), ahead"},  // across north: a small turn, not 355
        {{10, 0, 10}, 0, "14 m north-east (45\u00b0), turn right 45\u00b0"},
        {{-30, 0, 0}, 0, "30 m west (270\u00b0), turn left 90\u00b0"},
        {{5, 0, -5}, 300, "7 m south-east (135\u00b0), behind you"},
        {{-3, 7, -4}, 270, "5 m south-west (217\u00b0), turn left 53\u00b0"},  // height is not distance
        {{0.5f, 0, 0.5f}, 90, "here (1 m)"},
    };
    for (const Case& c : cases) {
        std::string said;
        Bearing::of({0, 0, 0}, c.facing, c.to).describe(said);
        EXPECT_EQ(said, c.says) << c.to.x << ", " << c.to.z << " facing " << c.facing;
    }
}

// A story level at the start marker of its first level: the buildings round the street stand on
// the map as walls where the content puts them, the garage beyond the map's reach is marked on
// its edge in its direction and named with its distance, the player's facing is beside it, the
// coins are counted by name and the buttons stand side by side.
TEST_F(TerminalScreen, APausedLevelSaysTheGameIsStoppedNotToWatchAndWait) {
    GlobalScripts::CurrLevelIndex = 1;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    for (int i = 0; i < 10; ++i) engine().runFrame();
    auto* director = engine().scene().findFirst<My_Game_Manager>(true);
    ASSERT_NE(director, nullptr);
    director->Dia_Paused();
    engine().runFrame();
    front_.compose(engine(), {40, 120}, screen_);
    EXPECT_TRUE(shows("The game is stopped: type a choice's number.")) << screen_;
    EXPECT_FALSE(shows("No controls now")) << screen_;
}

TEST_F(TerminalScreen, ALevelMapShowsTheWallsAndTheTargetOnItsEdgeWhenItLiesBeyond) {
    GlobalScripts::CurrLevelIndex = 0;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    for (int i = 0; i < 10; ++i) engine().runFrame();
    // The phone call first: the job, and where it leads, come with its end.
    front_.compose(engine(), {40, 120}, screen_);
    const auto answer = std::find_if(front_.choices().begin(), front_.choices().end(),
                                     [](const SceneObject* c) { return c->name() == "Answer"; });
    ASSERT_NE(answer, front_.choices().end()) << screen_;
    EXPECT_TRUE(shows("Coins: 0")) << "the bare number names what it counts\n" << screen_;
    EXPECT_TRUE(shows("[1] Pause  [2] Punch  [3] Map")) << screen_;
    front_.press(engine(), {TermKey::Char, static_cast<char>('1' + (answer - front_.choices().begin()))});
    for (int frame = 0; frame < 1800 && !shows("Target "); ++frame) {
        engine().runFrame();
        if (frame % 30 == 0) front_.compose(engine(), {40, 120}, screen_);
    }
    ASSERT_TRUE(shows("Target ")) << screen_;
    MissionDirector* director = MissionDirector::ofScene(engine());
    ASSERT_NE(director, nullptr);
    SceneObject* player = director->playerFigure();
    ASSERT_NE(player, nullptr);
    player->transform().setPosition({4, player->transform().position().y, -26});  // the level's start
    player->transform().setEulerAngles({0, 0, 0});
    front_.compose(engine(), {40, 120}, screen_);
    const std::pair<int, int> at = find('@');
    const int row = at.first, col = at.second;
    ASSERT_GE(row, 0) << screen_;
    const auto cell = [&](int dr, int dc) {
        const std::string& l = front_.lines()[static_cast<std::size_t>(row + dr)];
        return l.at(static_cast<std::size_t>(col + dc));
    };
    EXPECT_EQ(cell(-1, 0), '*') << "the way the player faces, north\n" << screen_;
    // The first building south of the street covers x 0 to -20, z -36 to -46: from 10 m (five rows)
    // south of the player, 4 to 24 columns west.
    for (const auto& [dr, dc] : {std::pair{5, -5}, std::pair{7, -14}, std::pair{9, -23}})
        EXPECT_EQ(cell(dr, dc), '#') << dr << " rows down, " << dc << " columns across\n" << screen_;
    EXPECT_EQ(cell(2, -5), ' ') << "the street is open\n" << screen_;
    // The garage, 40 m east and 22 m north: past the map's 35 columns, so on its east edge, high up.
    const auto [targetRow, targetCol] = find('X');
    ASSERT_GE(targetRow, 0) << screen_;
    EXPECT_EQ(front_.lines()[static_cast<std::size_t>(targetRow)].size(), static_cast<std::size_t>(targetCol) + 2)
        << "on the last column\n"
        << screen_;
    EXPECT_LT(targetRow, row - 6) << screen_;
    EXPECT_TRUE(shows(": 46 m north-east (61\u00b0), turn right 61\u00b0")) << screen_;
    EXPECT_TRUE(shows("Target Garage")) << screen_;
    EXPECT_TRUE(shows("Arrows turn and look, W/S walk, A/D step, F get in, J punch")) << screen_;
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

// What the window rings, the terminal says: the mode chosen, then the level chosen.
TEST_F(TerminalScreen, TheChosenModeAndLevelAreMarked) {
    engine().prefs().setInt("agree", 1);
    ASSERT_TRUE(engine().scenes().loadNow("MyModeandLevels"));
    engine().runFrame();
    auto choose = [&](std::string_view label) {
        front_.compose(engine(), {40, 120}, screen_);
        for (const std::string& l : front_.lines())
            if (l.size() > 4 && l[0] == '[' && l.find(std::string("] ").append(label)) != std::string::npos) {
                for (const char c : l.substr(1, l.find(']') - 1)) front_.press(engine(), {TermKey::Char, c});
                front_.compose(engine(), {40, 120}, screen_);
                if (shows("Enter presses it")) front_.press(engine(), {TermKey::Enter, 0});
                break;
            }
        for (int i = 0; i < 5; ++i) engine().runFrame();
        front_.compose(engine(), {40, 120}, screen_);
    };
    choose("Mode 1");
    EXPECT_TRUE(shows("] Mode 1  (chosen)")) << screen_;
    EXPECT_FALSE(shows("] Mode 2  (chosen)")) << screen_;
    choose("Story");
    EXPECT_FALSE(shows("(chosen)")) << "no level chosen yet\n" << screen_;
    choose("1");
    EXPECT_TRUE(shows("[1] 1  (chosen)")) << screen_;
    EXPECT_TRUE(shows("] Play")) << screen_;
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
