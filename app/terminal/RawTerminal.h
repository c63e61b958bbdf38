#pragma once
// The terminal as the text front end uses it: raw keys, the alternate screen, no cursor; and put
// back as it was on every way out (the destructor, `exit`, a signal that ends the program).
//
// - `enter` refuses (and says why) when the descriptor is no terminal; nothing is changed then.
// - While entered, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS and SIGFPE restore
//   the terminal and then end the program as the signal would have. SIGWINCH only marks the
//   size as changed (`resized`). SIGTSTP restores before stopping and raw mode comes back on
//   SIGCONT.
// - One terminal is entered at a time per process.
// - Keys: `readKey` waits up to a timeout and decodes printable characters, Enter, Escape,
//   Backspace, Tab and the arrow keys (both the normal and the application cursor forms).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cb {

enum class TermKey : std::uint8_t { Char, Enter, Escape, Backspace, Tab, Up, Down, Left, Right };

struct TermKeyPress {
    TermKey key = TermKey::Char;
    char ch = 0;  // for Char
};

struct TermSize {
    int rows = 0;
    int cols = 0;
};

class RawTerminal {
public:
    RawTerminal() = default;
    ~RawTerminal();
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Empty on success; otherwise why the terminal could not be taken.
    std::string enter(int inFd = 0, int outFd = 1);
    void leave();
    bool entered() const { return entered_; }

    TermSize size() const;
    // True once after the terminal changed size.
    bool resized();

    // A key within `timeoutMs` milliseconds (0: only what is waiting), or none.
    std::optional<TermKeyPress> readKey(int timeoutMs);
    // Writes all of `text`, retrying short writes.
    void write(std::string_view text) const;

    // Decodes one key from the front of `bytes`; how many bytes it used (0: not a whole key yet).
    static std::size_t decode(std::string_view bytes, TermKeyPress& out);

private:
    bool entered_ = false;
    int in_ = 0;
    int out_ = 1;
    std::string pending_;
};

}  // namespace cb
