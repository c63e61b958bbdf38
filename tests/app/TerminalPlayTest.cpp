// `cellblock play --terminal` on a pseudo-terminal: what the player sees and types, and the
// terminal as it is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include <fstream>
#include <sstream>

#include "app/scenario/ScenarioProgram.h"
#include "tests/app/support/PtySession.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

class TerminalPlay : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("cellblock-terminal-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    bool start(int rows = 40, int cols = 120) {
        // No display: the terminal is the default as well as asked for.
        return pty_.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string()},
                                 {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME=" + dir_.string(), "TERM=xterm"}, rows,
                                 cols);
    }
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
    pty_.type("2");
    ASSERT_TRUE(pty_.waitFor("Every cell has a door")) << "the splash follows the agreement\n" << pty_.output();
    pty_.type("\x11");  // Ctrl-Q
    expectRestoredAfter(pty_.wait(), false);
    // The agreement was saved: a second run goes straight to the splash.
    test::PtySession again;
    ASSERT_TRUE(again.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string()},
                                   {"DISPLAY=", "XDG_DATA_HOME=" + dir_.string()}));
    ASSERT_TRUE(again.waitFor("Every cell has a door")) << again.output();
    EXPECT_EQ(again.output().find("Your privacy"), std::string::npos);
    again.type("\x03");  // Ctrl-C quits too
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
    pty_.type("\x11");
    expectRestoredAfter(pty_.wait(), false);
}

TEST_F(TerminalPlay, ASignalLeavesTheTerminalAsItWas) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        test::PtySession pty;
        ASSERT_TRUE(pty.startProgram({CELLBLOCK_PROGRAM, "play", "--terminal", "--prefs", (dir_ / "prefs.db").string()},
                                     {"DISPLAY=", "XDG_DATA_HOME=" + dir_.string()}));
        ASSERT_TRUE(pty.waitFor("CELLBLOCK")) << pty.output();
        pty.signal(signal);
        const int status = pty.wait();
        ASSERT_NE(status, -1);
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
