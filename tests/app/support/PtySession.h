#pragma once
// A child process on a pseudo-terminal, for tests of what a terminal program shows and how it
// leaves the terminal: the test reads the screen's bytes, types keys, sends signals, and keeps
// the terminal's own end open to check its settings after the child is gone.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cb::test {

class PtySession {
public:
    // Runs `child` (which should end with _exit) in a forked process whose standard input,
    // output and error are a new pseudo-terminal of `rows` x `cols`. False when no pseudo-terminal
    // can be opened.
    bool start(const std::function<int()>& child, int rows = 40, int cols = 120);
    // Runs a program with arguments on the terminal, with extra environment settings ("K=V").
    bool startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, int rows = 40,
                      int cols = 120);
    ~PtySession();

    // Reads what the child wrote until `text` appears (at or after byte `from` of the output) or the
    // time runs out; whether it appeared.
    bool waitFor(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                 std::size_t from = 0);
    void type(std::string_view keys);
    void signal(int signal);
    // Waits for the child to end; its wait status, or -1 on timeout (the child is then killed).
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The terminal's settings as seen from its own end.
    termios settings() const;
    const std::string& output() const { return output_; }

private:
    void drain(int timeoutMs);

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    std::string output_;
};

}  // namespace cb::test
