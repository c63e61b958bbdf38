/*
 * Switches a terminal to raw input on the alternate screen and undoes that on leave, at exit and
 * in signal handlers. enter fills the file-wide g_saved before it installs the handlers, since
 * they can reach no object, and the active flag tells them whether there is a terminal to restore.
 * readKey gathers bytes in pending_ and decode cuts one key at a time off its front, so keys that
 * arrive together come out one per call.
 */
#include "app/terminal/RawTerminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace cb {
namespace {

// What a signal handler needs, kept where it can reach it without locks or allocation.
struct Saved {
    termios original{};
    int in = -1;
    int out = -1;
    // Set by a successful enter and cleared by restoreNow. It stays true while the program is
    // suspended, which is how onContinue knows to take the terminal back.
    std::atomic<bool> active{false};
    std::atomic<bool> resized{false};
};
Saved g_saved;

constexpr char kEnterScreen[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
// Attributes are reset and the cursor shown before the normal screen returns. Writers pass sizeof
// - 1 to leave out the closing NUL.
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
// The earlier action of each signal, at the same index as in kEndingSignals, so leave can hand it
// back.
struct sigaction g_previous[std::size(kEndingSignals)];
struct sigaction g_previousWinch {};
struct sigaction g_previousStop {};
struct sigaction g_previousCont {};

void writeAll(int fd, const char* data, std::size_t length) {
    // write may take only part of the data, so the loop moves on by what was taken. EINTR is tried
    // again; any other error drops the rest without telling the caller.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: only write and tcsetattr.
void restoreNow() {
    // The exchange lets one caller do the work; a later exit hook or handler finds false and
    // returns.
    if (!g_saved.active.exchange(false)) return;
    writeAll(g_saved.out, kLeaveScreen, sizeof kLeaveScreen - 1);
    ::tcsetattr(g_saved.in, TCSAFLUSH, &g_saved.original);
}

// Built from the saved settings, so entering and continuing after a stop give the same mode. With
// ISIG off, Ctrl-C arrives as byte 0x03 and raises no SIGINT.
termios rawFrom(const termios& original) {
    termios raw = original;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    // Output processing stays on, so "\n" still returns the carriage.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    // With both at 0, read returns at once with whatever is there; the waiting is done by poll in
    // readKey.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void onEndingSignal(int signal) {
    restoreNow();
    // Die of the same signal, so the parent sees how the program ended.
    struct sigaction fallback {};
    // The default action must be back before raise, or this handler would run again. The signal is
    // blocked while its handler runs, so the raised one takes effect on return.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void onResize(int) { g_saved.resized = true; }

void onStop(int) {
    const int savedErrno = errno;
    // Unlike restoreNow, this leaves active true, so the terminal is taken again on SIGCONT.
    if (g_saved.active) {
        writeAll(g_saved.out, kLeaveScreen, sizeof kLeaveScreen - 1);
        ::tcsetattr(g_saved.in, TCSAFLUSH, &g_saved.original);
    }
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGTSTP, &fallback, nullptr);
    ::raise(SIGTSTP);
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    // onStop put the default action back, so the handler is installed anew; without this a second
    // SIGTSTP would stop the program with the terminal still raw.
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
    if (g_saved.active) {
        const termios raw = rawFrom(g_saved.original);
        ::tcsetattr(g_saved.in, TCSAFLUSH, &raw);
        writeAll(g_saved.out, kEnterScreen, sizeof kEnterScreen - 1);
        g_saved.resized = true;  // the screen must be drawn again
    }
    errno = savedErrno;
}

void restoreAtExit() { restoreNow(); }

}  // namespace

RawTerminal::~RawTerminal() { leave(); }

std::string RawTerminal::enter(int inFd, int outFd) {
    if (entered_) return {};
    if (g_saved.active) return "another terminal session is already open";
    if (!::isatty(inFd) || !::isatty(outFd)) return "standard input and output are not a terminal";
    termios original{};
    if (::tcgetattr(inFd, &original) != 0)
        return std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    in_ = inFd;
    out_ = outFd;
    g_saved.original = original;
    g_saved.in = inFd;
    g_saved.out = outFd;

    // The static makes this run once per process, however often a terminal is entered.
    static const bool atExitRegistered = std::atexit(restoreAtExit) == 0;
    (void)atExitRegistered;
    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &ending, &g_previous[i]);
    struct sigaction winch {};
    winch.sa_handler = onResize;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &winch, &g_previousWinch);
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &g_previousStop);
    struct sigaction cont {};
    cont.sa_handler = onContinue;
    sigemptyset(&cont.sa_mask);
    ::sigaction(SIGCONT, &cont, &g_previousCont);

    const termios raw = rawFrom(original);
    // On failure active is still false, so it is enough to hand the signals back.
    if (::tcsetattr(inFd, TCSAFLUSH, &raw) != 0) {
        const std::string why = std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
        ::sigaction(SIGWINCH, &g_previousWinch, nullptr);
        ::sigaction(SIGTSTP, &g_previousStop, nullptr);
        ::sigaction(SIGCONT, &g_previousCont, nullptr);
        return why;
    }
    g_saved.active = true;
    writeAll(outFd, kEnterScreen, sizeof kEnterScreen - 1);
    entered_ = true;
    return {};
}

void RawTerminal::leave() {
    if (!entered_) return;
    entered_ = false;
    // The terminal is restored while the handlers are still installed, and only then do the
    // earlier actions return.
    restoreNow();
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    ::sigaction(SIGWINCH, &g_previousWinch, nullptr);
    ::sigaction(SIGTSTP, &g_previousStop, nullptr);
    ::sigaction(SIGCONT, &g_previousCont, nullptr);
}

TermSize RawTerminal::size() const {
    winsize ws{};
    // A failed query gives 0 x 0, which compose treats as a terminal that is too small.
    if (::ioctl(out_, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col};
}

bool RawTerminal::resized() { return g_saved.resized.exchange(false); }

void RawTerminal::write(std::string_view text) const { writeAll(out_, text.data(), text.size()); }

std::size_t RawTerminal::decode(std::string_view bytes, TermKeyPress& out) {
    if (bytes.empty()) return 0;
    const char c = bytes[0];
    if (c == '\x1b') {
        if (bytes.size() >= 3 && (bytes[1] == '[' || bytes[1] == 'O')) {
            switch (bytes[2]) {
                case 'A': out = {TermKey::Up, 0}; return 3;
                case 'B': out = {TermKey::Down, 0}; return 3;
                case 'C': out = {TermKey::Right, 0}; return 3;
                case 'D': out = {TermKey::Left, 0}; return 3;
                default: break;
            }
            // Another sequence: skip up to its final byte.
            std::size_t end = 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
            // No final byte yet: 0 asks the caller for more. For ESC [ 3 ~ the loop passes '3' and
            // stops at '~', so 4 bytes are used.
            if (end == bytes.size()) return 0;
            out = {TermKey::Escape, 0};
            return end + 1;
        }
        if (bytes.size() == 2 && (bytes[1] == '[' || bytes[1] == 'O')) return 0;
        out = {TermKey::Escape, 0};
        return 1;
    }
    // Bytes not named here come out as Char, control codes included, which is how the quit keys
    // reach the front end.
    if (c == '\r' || c == '\n') out = {TermKey::Enter, 0};
    else if (c == '\t') out = {TermKey::Tab, 0};
    else if (c == 0x7f || c == '\b') out = {TermKey::Backspace, 0};
    else out = {TermKey::Char, c};
    return 1;
}

std::optional<TermKeyPress> RawTerminal::readKey(int timeoutMs) {
    for (;;) {
        TermKeyPress key;
        if (const std::size_t used = decode(pending_, key)) {
            pending_.erase(0, used);
            return key;
        }
        pollfd p{in_, POLLIN, 0};
        // A lone Escape waits a moment for the rest of a sequence, then stands alone.
        const int wait = pending_.empty() ? timeoutMs : 30;
        const int ready = ::poll(&p, 1, wait);
        if (ready <= 0) {
            if (pending_ == "\x1b" || pending_ == "\x1b[" || pending_ == "\x1bO") {
                pending_.erase(0, 1);
                return TermKeyPress{TermKey::Escape, 0};
            }
            // An unfinished sequence that got no more bytes in time is dropped, so it cannot
            // swallow the next key.
            if (!pending_.empty()) pending_.clear();
            return std::nullopt;
        }
        char buffer[64];
        const ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace cb
