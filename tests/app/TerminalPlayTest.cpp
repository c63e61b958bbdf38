// `cellblock play --terminal` on a pseudo-terminal: what the player sees and types, and the
// terminal as it is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/scenario/ScenarioProgram.h"
#include "tests/app/support/PtySession.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// Each test runs the real program with its preferences and data home in a directory of its own, so
// saved answers do not pass from one test to another.
class TerminalPlay : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart, and the test name does
        // so within one run.
        dir_ = fs::temp_directory_path() / ("cellblock-terminal-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // True means that the child was forked, not that the program runs: a failed exec shows up
    // later, as missing output or exit status 127.
    bool start(int rows = 40, int cols = 120) {
        // No display: the terminal is the default as well as asked for.
        return pty_.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string()},
                                 {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME=" + dir_.string(), "TERM=xterm"}, rows,
                                 cols);
    }
    // Takes the status from wait(), so the child has ended before the terminal is examined. The -1
    // of a timeout is ruled out first, since the status macros mean nothing for it.
    void expectRestoredAfter(int status, bool bySignal, int signal = 0) {
        ASSERT_NE(status, -1) << "the program did not end\n" << pty_.output();
        if (bySignal) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << pty_.output();
        }
        const termios after = pty_.settings();
        EXPECT_TRUE(after.c_lflag & ECHO);
        EXPECT_TRUE(after.c_lflag & ICANON);
        // This sequence leaves the alternate screen. Finding it anywhere in the output is enough.
        EXPECT_NE(pty_.output().rfind("\x1b[?1049l"), std::string::npos) << "back on the main screen";
    }

    fs::path dir_;
    test::PtySession pty_;
};

TEST_F(TerminalPlay, ShowsTheConsentAndTakesTheAgreeChoice) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(pty_.waitFor("Your privacy")) << pty_.output();
    ASSERT_TRUE(pty_.waitFor("Agree")) << pty_.output();
    // The consent's buttons are choices 1 (privacy policy) and 2 (agree), in scene order.
    ASSERT_TRUE(pty_.waitFor("[2] Agree")) << pty_.output();
    // No Enter follows, so the program has to act on the single key. Waiting for the numbered
    // choice first ensures that the screen is up.
    pty_.type("2");
    ASSERT_TRUE(pty_.waitFor("Every cell has a door")) << "the splash follows the agreement\n" << pty_.output();
    pty_.type("\x11");  // Ctrl-Q
    // The first run must end before the second opens the same preferences file.
    expectRestoredAfter(pty_.wait(), false);
    // The agreement was saved: a second run goes straight to the splash.
    test::PtySession again;
    ASSERT_TRUE(again.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string()},
                                   {"DISPLAY=", "XDG_DATA_HOME=" + dir_.string()}));
    ASSERT_TRUE(again.waitFor("Every cell has a door")) << again.output();
    // The output is kept from the start of the run, so once the splash has arrived this also
    // covers what was shown before it.
    EXPECT_EQ(again.output().find("Your privacy"), std::string::npos);
    again.type("\x03");  // Ctrl-C quits too
    // Either an exit or a death by signal passes here; a timeout fails.
    EXPECT_NE(again.wait(), -1);
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A terminal session recorded: the typed choice is a tap, a typed letter the key held for its
// moment, and `run` plays the script back to the trace the session wrote.
TEST_F(TerminalPlay, ARecordedSessionIsReplayedByRunToTheSameTrace) {
    const fs::path script = dir_ / "typed.cbs", played = dir_ / "played.jsonl";
    ASSERT_TRUE(pty_.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string(),
                                   "--record", script.string(), "--trace", played.string(), "--seed", "5"},
                                  {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME=" + dir_.string(), "TERM=xterm"}));
    ASSERT_TRUE(pty_.waitFor("[2] Agree")) << pty_.output();
    pty_.type("2");
    ASSERT_TRUE(pty_.waitFor("Every cell has a door")) << pty_.output();
    EXPECT_NE(pty_.output().find("REC typed.cbs"), std::string::npos) << "the screen says it records";
    pty_.type("w");
    ::usleep(300 * 1000);  // the key's moment is over before the session is
    pty_.type("\x11");     // Ctrl-Q
    expectRestoredAfter(pty_.wait(), false);
    const std::string text = readAll(script);
    for (const char* line : {"fps 60\n", "seed 5\n", "start Splash\n", "tap /Canvas/Privacy/Agree\n", "key w down\n",
                             "key w up\n", "expect scene Splash\n", "expect pref agree 1\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    ScenarioOptions run;
    run.script = script.string();
    run.trace = dir_ / "replayed.jsonl";
    std::ostringstream out, err;
    ASSERT_EQ(runScenarioFile(run, out, err), 0) << err.str();
    EXPECT_EQ(readAll(played), readAll(*run.trace));
}

// From the consent to a level on the smallest terminal played in, by typed numbers only: the
// level panel's choices past nine are typed as two digits (or a digit and Enter), and the level
// screen says which way the player faces and what the keys do.
TEST_F(TerminalPlay, EveryChoiceIsReachableByItsNumberAndALevelStartsAtSixtyByTwenty) {
    ASSERT_TRUE(start(20, 60));
    auto step = [&](std::string_view keys, std::string_view then, int seconds = 15) {
        const std::size_t from = pty_.output().size();
        pty_.type(keys);
        return pty_.waitFor(then, std::chrono::seconds(seconds), from);
    };
    ASSERT_TRUE(pty_.waitFor("[2] Agree")) << pty_.output();
    ASSERT_TRUE(step("2", "CELLBLOCK  -  MyMainMenu")) << pty_.output();
    ASSERT_TRUE(pty_.waitFor("[1] Play")) << pty_.output();
    ASSERT_TRUE(step("1", "CELLBLOCK  -  MyPlayerSelection")) << pty_.output();
    ASSERT_TRUE(pty_.waitFor("[12] 8")) << "the shop's twelve choices\n" << pty_.output();
    ASSERT_TRUE(step("3", "Choose a mode")) << pty_.output();
    ASSERT_TRUE(step("1", "[2] Escape")) << pty_.output();
    ASSERT_TRUE(step("2", "[10] 10")) << "the escape's ten levels\n" << pty_.output();
    ASSERT_TRUE(step("1", "Choice 1: Enter presses it")) << "1 might begin 10 or 11: it waits\n" << pty_.output();
    ASSERT_TRUE(step("\r", "[11] Play")) << pty_.output();
    ASSERT_TRUE(step("11", "CELLBLOCK  -  Escape")) << pty_.output();
    ASSERT_TRUE(pty_.waitFor("Facing ")) << pty_.output();
    EXPECT_TRUE(pty_.waitFor("Arrows turn and look, W/S walk")) << pty_.output();
    pty_.type("\x11");
    expectRestoredAfter(pty_.wait(), false);
}

// A player who knows only what the screen says: reads the last whole screen the program drew,
// picks choices by their labels, and walks or drives by the bearing lines under the map.
class ScreenReader {
public:
    explicit ScreenReader(test::PtySession& pty) : pty_(pty) {}

    // The lines of the newest complete screen (each one starts at the cursor's home and ends with
    // a clear to the end).
    const std::vector<std::string>& read() {
        pty_.waitFor("\x1b[J", std::chrono::milliseconds(300), pty_.output().size());
        const std::string& out = pty_.output();
        const std::size_t end = out.rfind("\x1b[J");
        if (end == std::string::npos) return lines_;
        const std::size_t begin = out.rfind("\x1b[H", end);
        if (begin == std::string::npos) return lines_;
        lines_.clear();
        std::string_view frame(out.data() + begin + 3, end - begin - 3);
        while (!frame.empty()) {
            const std::size_t cut = frame.find("\r\n");
            std::string line(frame.substr(0, cut));
            if (const std::size_t k = line.find("\x1b[K"); k != std::string::npos) line.erase(k);
            lines_.push_back(line);
            if (cut == std::string_view::npos) break;
            frame.remove_prefix(cut + 2);
        }
        return lines_;
    }
    bool shows(std::string_view text) const {
        for (const std::string& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // The line that starts with `prefix`, if one does.
    std::optional<std::string> line(std::string_view prefix) const {
        for (const std::string& l : lines_)
            if (l.rfind(prefix, 0) == 0) return l;
        return std::nullopt;
    }
    // The number the screen gives the choice labelled `label`, or 0.
    int choiceNumber(std::string_view label) const {
        const std::regex choice(R"(\[(\d+)\] ([^\[]*[^\[ ]))");
        for (const std::string& l : lines_)
            for (std::sregex_iterator it(l.begin(), l.end(), choice), end; it != end; ++it)
                if ((*it)[2].str() == label) return std::stoi((*it)[1].str());
        return 0;
    }
    // Types the choice's number, and Enter when the screen waits for one. False when not shown.
    bool choose(std::string_view label) {
        const int number = choiceNumber(label);
        if (number == 0) return false;
        pty_.type(std::to_string(number));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        read();
        if (shows("Enter presses it")) pty_.type("\r");
        return true;
    }
    // Waits until a choice labelled `label` shows, then takes it.
    bool chooseWhenShown(std::string_view label, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            read();
            if (choiceNumber(label) != 0) {
                // A screen that just changed may still be settling: let it draw once more.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                read();
                if (choose(label)) return true;
            }
        }
        return false;
    }

    // The turn a bearing line asks for, degrees (right positive; "behind you" is a half turn),
    // and its distance.
    struct Way {
        float metres = 0, turn = 0;
    };
    static std::optional<Way> wayOf(const std::string& line) {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(: (\d+) m )"))) return std::nullopt;
        Way way{std::stof(m[1].str()), 0};
        if (std::regex_search(line, m, std::regex(R"(turn (left|right) (\d+))")))
            way.turn = std::stof(m[2].str()) * (m[1].str() == "left" ? -1.0f : 1.0f);
        else if (line.find("behind you") != std::string::npos) way.turn = 180;
        return way;
    }

    // One step toward what a bearing line names: a turn while it lies off to a side, else ahead.
    void walkToward(const Way& way) {
        if (std::abs(way.turn) > 20) {
            pty_.type(way.turn > 0 ? "\x1b[C" : "\x1b[D");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else {
            pty_.type("w");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    void driveToward(const Way& way) {
        pty_.type(std::abs(way.turn) <= 8 ? "w" : way.turn > 0 ? "wd" : "wa");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // Plays the level on the screen until its success panel: answers calls and reads the mission
    // text, gets into the car first when `byCar`, then goes where the target line points. What
    // the screen showed last, when the time runs out or the level is failed.
    std::string playLevel(bool byCar, std::chrono::seconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            read();
            if (shows("Mission complete") || shows("Level complete")) return {};
            if (shows("Mission failed") || shows("Level failed")) break;
            // A call to answer, a mission text to close, a pause to leave (a stray key can pause):
            // taken, then waited on until the screen has moved on, so a number read off a screen
            // drawn before the press is never typed again into the next.
            bool took = false;
            for (const char* label : {"Answer", "Ok", "OK", "Resume"})
                if (choose(label)) {
                    for (int i = 0; i < 50 && choiceNumber(label) != 0; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        read();
                    }
                    took = true;
                    break;
                }
            if (took) continue;
            const auto target = line("Target ");
            const auto car = line("Your car: ");
            if (line("Driving ")) {
                if (target)
                    if (const auto way = wayOf(*target)) driveToward(*way);
                continue;
            }
            if (byCar && car) {
                if (choiceNumber("Get In") != 0) {
                    pty_.type("f");
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                } else if (const auto way = wayOf(*car)) {
                    walkToward(*way);
                }
                continue;
            }
            if (target)
                if (const auto way = wayOf(*target)) {
                    walkToward(*way);
                    continue;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::string last;
        for (const std::string& l : read()) last += l + "\n";
        return last;
    }

private:
    test::PtySession& pty_;
    std::vector<std::string> lines_;
};

// From the consent to a level won, by keys typed into the program as a player would type them,
// each decided from the screen it drew: the choices by their labels, the way by the bearing and
// turn the level screen gives for the target (and for the car, where the job is a drive).
class TerminalWin : public TerminalPlay {
protected:
    void winTheFirstLevelOf(const char* mode, bool byCar, int rows, int cols) {
        ASSERT_TRUE(start(rows, cols));
        ScreenReader player(pty_);
        for (const char* choice : {"Agree", "Play", "Next", "Mode 1", mode, "1", "Play"})
            ASSERT_TRUE(player.chooseWhenShown(choice)) << choice << "\n" << pty_.output().substr(0, 4000);
        ASSERT_TRUE(pty_.waitFor(std::string("CELLBLOCK  -  ") + mode, std::chrono::seconds(20)));
        // Minutes of room: a sanitizer build runs the game slower than the wall clock.
        const std::string failed = player.playLevel(byCar, std::chrono::seconds(240));
        EXPECT_EQ(failed, "") << "the level was not won; the screen last showed\n" << failed;
        EXPECT_TRUE(pty_.waitFor("Paid: 1", std::chrono::seconds(5))) << "the success panel says what it paid";
        if (byCar) {
            EXPECT_NE(pty_.output().find("W gas, S brake/back, A/D steer"), std::string::npos)
                << "the keys line said how to drive";
        }
        pty_.type("\x11");
        expectRestoredAfter(pty_.wait(), false);
    }
};

TEST_F(TerminalWin, StoryZeroIsDrivenToTheGarageAtOneHundredTwentyByForty) {
    winTheFirstLevelOf("Story", true, 40, 120);
}

TEST_F(TerminalWin, EscapeZeroIsWalkedToTheLaundryDoorAtSixtyByTwenty) { winTheFirstLevelOf("Escape", false, 20, 60); }

TEST_F(TerminalPlay, SecondsAreRealSeconds) {
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(pty_.startProgram(
        {CELLBLOCK_PROGRAM, "play", "--terminal", "--seconds", "3", "--prefs", (dir_ / "prefs.db").string()},
        {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME=" + dir_.string(), "TERM=xterm"}));
    expectRestoredAfter(pty_.wait(), false);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_NEAR(took, 3.0, 0.6);
}

TEST_F(TerminalPlay, ATerminalTooSmallAsksForALargerOneAndGoesOn) {
    ASSERT_TRUE(start(10, 40));
    ASSERT_TRUE(pty_.waitFor("Please make the terminal larger")) << pty_.output();
    // Ctrl-Q has to work while the message is up, which also shows that the program did not quit
    // by itself.
    pty_.type("\x11");
    expectRestoredAfter(pty_.wait(), false);
}

TEST_F(TerminalPlay, ASignalLeavesTheTerminalAsItWas) {
    // A session follows one child, so each signal gets a new one.
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        test::PtySession pty;
        ASSERT_TRUE(pty.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string()},
                                     {"DISPLAY=", "XDG_DATA_HOME=" + dir_.string()}));
        // Waiting for output makes sure the program has begun drawing before the signal arrives.
        ASSERT_TRUE(pty.waitFor("CELLBLOCK")) << pty.output();
        pty.signal(signal);
        const int status = pty.wait();
        ASSERT_NE(status, -1);
        // The program must die of the signal itself: an ordinary exit with a code such as 143
        // would fail here.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        const termios after = pty.settings();
        EXPECT_TRUE(after.c_lflag & ECHO);
        EXPECT_TRUE(after.c_lflag & ICANON);
        EXPECT_NE(pty.output().rfind("\x1b[?1049l"), std::string::npos);
    }
}

}  // namespace
}  // namespace cb
