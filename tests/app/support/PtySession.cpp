/*
 * Runs a child on a pseudo-terminal and collects what it prints. Starting opens the terminal pair
 * and forks; the parent then keeps both ends, writing keys to the master and reading the child's
 * bytes from it into one growing buffer. That buffer fills only while a wait is polling, so output
 * is current only up to the last wait. The child's id is positive while there is a process to
 * signal or reap, and -1 once it has been reaped.
 */
#include "tests/app/support/PtySession.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace cb::test {

bool PtySession::start(const std::function<int()>& child, int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
    child_ = ::fork();
    // The terminal pair is already open here; the destructor closes it.
    if (child_ < 0) return false;
    // setsid comes before TIOCSCTTY because only a session leader can take a controlling terminal.
    if (child_ == 0) {
        ::close(master_);
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        ::dup2(slave_, 0);
        ::dup2(slave_, 1);
        ::dup2(slave_, 2);
        if (slave_ > 2) ::close(slave_);
        ::_exit(child());
    }
    return true;
}

bool PtySession::startProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int rows,
                              int cols) {
    // Built before the fork: the child only calls exec.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return start(
        [&] {
            // putenv keeps the pointer rather than a copy; the strings stay alive in the child's
            // memory until exec.
            for (const auto& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
            ::execv(args[0], args.data());
            // Reached only when execv fails; the parent's wait then returns the raw status 127 <<
            // 8, or 32512.
            return 127;
        },
        rows, cols);
}

PtySession::~PtySession() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtySession::drain(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
}

bool PtySession::waitFor(std::string_view text, std::chrono::milliseconds timeout, std::size_t from) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Each pass searches again from the same offset, so text split across two reads is still
    // found.
    while (output_.find(text, std::min(from, output_.size())) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        drain(20);
    }
    return true;
}

void PtySession::type(std::string_view keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
        // A write may take only part of the keys, so the loop resumes after the bytes accepted.
        const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

void PtySession::signal(int number) {
    if (child_ > 0) ::kill(child_, number);
}

int PtySession::wait(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            child_ = -1;
            // Picks up, without waiting, output left in the terminal at exit, at most one
            // 4096-byte read.
            drain(0);
            return status;
        }
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
            child_ = -1;
            return -1;
        }
        drain(10);
    }
}

termios PtySession::settings() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

}  // namespace cb::test
