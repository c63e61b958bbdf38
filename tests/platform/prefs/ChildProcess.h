#pragma once
// Runs a piece of a test in a forked child process: a real second process on the same files, or
// one that file permissions bind even when the tests run as root.
//
// - `body` returns "" when its checks held, else what failed; the child sends that back through a
//   pipe and ends with _exit, so nothing of the test framework runs twice.
// - `Privilege::Dropped`: when running as root, the child first becomes the "nobody" user (uid and
//   gid 65534), for which a read-only file or folder really is read-only.
// - `Child` starts the body held at a gate, so that several children can be let go at the same
//   moment (`open`), then collected (`result`).

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

namespace cb::test {

enum class Privilege { Same, Dropped };

class Child {
public:
    explicit Child(const std::function<std::string()>& body, Privilege privilege = Privilege::Same) {
        int report[2], gate[2];
        if (::pipe(report) != 0 || ::pipe(gate) != 0) {
            failure_ = std::string("no pipe: ") + std::strerror(errno);
            return;
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            failure_ = std::string("no fork: ") + std::strerror(errno);
            return;
        }
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(gate[1]);
            char go = 0;
            while (::read(gate[0], &go, 1) < 0 && errno == EINTR) {}
            std::string message;
            if (privilege == Privilege::Dropped && ::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                message = std::string("could not drop privileges: ") + std::strerror(errno);
            } else {
                message = body();
            }
            const char* data = message.data();
            std::size_t left = message.size();
            while (left > 0) {
                const ssize_t n = ::write(report[1], data, left);
                if (n <= 0) break;
                data += n;
                left -= static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(gate[0]);
        report_ = report[0];
        gate_ = gate[1];
    }
    ~Child() { result(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Lets the body run.
    void open() {
        if (gate_ >= 0) ::close(gate_);
        gate_ = -1;
    }
    // Waits for the child: "" when its checks held, else what failed or how it ended.
    const std::string& result() {
        open();
        if (pid_ <= 0 || done_) return failure_;
        done_ = true;
        char buffer[4096];
        for (ssize_t n; (n = ::read(report_, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            failure_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(report_);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failure_ += " (the child ended with status " + std::to_string(status) + ")";
        return failure_;
    }

private:
    pid_t pid_ = -1;
    int report_ = -1, gate_ = -1;
    bool done_ = false;
    std::string failure_;
};

// Runs `body` in a child at once and waits for it.
inline std::string inChild(const std::function<std::string()>& body, Privilege privilege = Privilege::Same) {
    Child child(body, privilege);
    return child.result();
}

}  // namespace cb::test
