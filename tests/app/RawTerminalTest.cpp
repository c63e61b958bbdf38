/*
 * Checks how raw key bytes become key presses, and that a terminal put into raw mode is restored
 * however the program ends. The decoding cases call a static function on byte strings and need no
 * device. The restoring cases share one helper: a child on a pseudo-terminal enters raw mode and
 * prints a marker; the parent waits for it, reads the settings, ends the child and reads them
 * again. The marker fixes the order, since settings read earlier could be those from before raw
 * mode.
 */
#include "app/terminal/RawTerminal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/app/support/PtySession.h"

namespace cb {
namespace {

TEST(RawTerminal, DecodesKeysAndWaitsForWholeSequences) {
    struct Case {
        std::string bytes;
        std::size_t used;
        TermKey key;
        char ch;
    };
    const Case cases[] = {
        {"a", 1, TermKey::Char, 'a'},
        {"1x", 1, TermKey::Char, '1'},
        {"\r", 1, TermKey::Enter, 0},
        {"\n", 1, TermKey::Enter, 0},
        {"\x7f", 1, TermKey::Backspace, 0},
        {"\t", 1, TermKey::Tab, 0},
        {"\x1b[A", 3, TermKey::Up, 0},
        {"\x1b[B", 3, TermKey::Down, 0},
        {"\x1bOC", 3, TermKey::Right, 0},
        {"\x1b[Dq", 3, TermKey::Left, 0},
        {"\x1bq", 1, TermKey::Escape, 0},
        // Another sequence (here a function key) is swallowed whole, not typed as its letters.
        {"\x1b[15~", 5, TermKey::Escape, 0},
    };
    for (const Case& c : cases) {
        TermKeyPress key;
        // The result is the number of bytes used, so the rest stays for the next call: "1x" uses 1
        // and leaves the x. `substr(1)` keeps a raw escape byte out of the message, but throws on
        // an empty string, so a case needs at least one byte.
        EXPECT_EQ(RawTerminal::decode(c.bytes, key), c.used) << c.bytes.substr(1);
        EXPECT_EQ(key.key, c.key) << c.bytes.substr(1);
        EXPECT_EQ(key.ch, c.ch) << c.bytes.substr(1);
    }
    TermKeyPress key;
    // Zero means the bytes may still grow into a longer sequence, as ESC [ 1 could become the ESC
    // [ 1 5 ~ above, so more has to be read.
    for (const char* partial : {"", "\x1b[", "\x1b[1", "\x1bO"})
        EXPECT_EQ(RawTerminal::decode(partial, key), 0u) << partial;
}

TEST(RawTerminal, RefusesWhatIsNoTerminal) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    RawTerminal terminal;
    EXPECT_EQ(terminal.enter(fds[0], fds[1]), "standard input and output are not a terminal");
    EXPECT_FALSE(terminal.entered());
    ::close(fds[0]);
    ::close(fds[1]);
}

// The child takes the terminal, says so, and then ends the way `how` says.
enum class Ending { Leave, Exit, Signal };

void expectRestored(Ending how, int signal = 0) {
    test::PtySession pty;
    ASSERT_TRUE(pty.start([how] {
        static RawTerminal terminal;  // static: `exit` runs no destructors of locals
        if (!terminal.enter().empty()) return 3;
        terminal.write("ready\n");
        if (how == Ending::Leave) {
            terminal.readKey(5000);
            terminal.leave();
            return 0;
        }
        if (how == Ending::Exit) {
            terminal.readKey(5000);
            std::exit(4);
        }
        // `pause` returns once a handler has run, so the loop leaves the signal itself as the way
        // this child ends.
        for (;;) ::pause();
    })) << "no pseudo-terminal";
    ASSERT_TRUE(pty.waitFor("ready")) << pty.output();
    const termios raw = pty.settings();
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_FALSE(raw.c_lflag & ICANON);
    if (how == Ending::Signal) pty.signal(signal);
    else pty.type("x");
    const int status = pty.wait();
    ASSERT_NE(status, -1) << "the child did not end";
    if (how == Ending::Signal) {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal) << "the program ends as the signal would have ended it";
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), how == Ending::Exit ? 4 : 0);
    }
    // Read after `wait`, when the child is gone, so this is what it left behind.
    const termios after = pty.settings();
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ISIG);
    const std::string& out = pty.output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h\x1b[?1049l"), std::string::npos) << "the cursor and the main screen come back";
}

TEST(RawTerminal, PutsTheTerminalBackWhenLeft) { expectRestored(Ending::Leave); }
TEST(RawTerminal, PutsTheTerminalBackOnExit) { expectRestored(Ending::Exit); }
TEST(RawTerminal, PutsTheTerminalBackOnEndingSignals) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGSEGV}) {
        SCOPED_TRACE(signal);
        expectRestored(Ending::Signal, signal);
    }
}

}  // namespace
}  // namespace cb
