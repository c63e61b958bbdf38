#include "app/scenario/TraceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include "app/scenario/ScriptLimits.h"
#include "platform/core/MessageText.h"

namespace cb::scenario {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path) { return quoteForMessage(path.native(), script_limits::kMaxShownPathBytes); }

bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat left {
    }, right{};
    if (::stat(a.c_str(), &left) == 0 && ::stat(b.c_str(), &right) == 0)
        return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
    std::error_code ec;
    // Reached when either path cannot be statted, typically a trace not yet created, so the
    // resolved names are compared instead.
    const fs::path x = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path y = fs::weakly_canonical(b, ec);
    return !ec && x == y;
}

// The side file of the trace being written, for the signal handler: a run stopped by a signal
// that ends the process (Ctrl-C, `kill`, a closed terminal) leaves no half trace behind. Only
// what a handler may touch: a fixed buffer and a flag.
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};
char g_side[4096];
volatile std::sig_atomic_t g_armed = 0;
struct sigaction g_previous[kEndingSignals.size()];

void onEndingSignal(int signal) {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        if (kEndingSignals[i] != signal) continue;
        const struct sigaction& before = g_previous[i];
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
            // Someone else handles it and the run goes on (a window asked to close): the trace
            // ends with the run, as it would have without this handler.
            if (before.sa_flags & SA_SIGINFO) before.sa_sigaction(signal, nullptr, nullptr);
            else before.sa_handler(signal);
            return;
        }
        if (before.sa_handler == SIG_IGN) return;
        if (g_armed) ::unlink(g_side);
        ::sigaction(signal, &before, nullptr);
        ::raise(signal);
        return;
    }
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// Makes the side file with the ending signals held back, so that none lands between its making
// and the handler knowing its name.
int makeSide(std::string& side) {
    const sigset_t set = endingSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &set, &before);
    const int fd = ::mkstemp(side.data());
    const int error = errno;
    if (fd >= 0 && !g_armed && side.size() < sizeof g_side) {
        std::memcpy(g_side, side.c_str(), side.size() + 1);
        struct sigaction ending {};
        ending.sa_handler = onEndingSignal;
        sigemptyset(&ending.sa_mask);
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) ::sigaction(kEndingSignals[i], &ending, &g_previous[i]);
        g_armed = 1;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

// The side file is gone or in place: the handlers the program had come back, where no one has put
// a handler of their own over this one since.
void disarm(const std::string& side) {
    if (!g_armed || side != g_side) return;
    const sigset_t set = endingSignals();
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &set, &before);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction now {};
        ::sigaction(kEndingSignals[i], nullptr, &now);
        if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == onEndingSignal)
            ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    }
    g_armed = 0;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

std::unique_ptr<TraceFile> TraceFile::create(const fs::path& path, const std::vector<fs::path>& keep,
                                             std::string& error, const std::string& what) {
    const auto refuse = [&](const std::string& why) {
        error = what + " " + quoted(path) + " is refused: " + why + "; nothing was touched";
        return nullptr;
    };
    if (path.empty()) return refuse("the path is empty");
    for (const fs::path& needed : keep)
        if (sameFile(path, needed)) return refuse("it is " + quoted(needed) + ", which the run uses");

    fs::path target = path;
    struct stat info {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return refuse("it exists and is not a regular file");
        std::error_code ec;
        target = fs::canonical(path, ec);
        if (ec) return refuse(ec.message());
        mode = info.st_mode & 07777;
    } else {
        mode = ::umask(0);
        ::umask(mode);
        mode = 0666 & ~mode;
    }

    std::string side = target.string() + ".XXXXXX";
    const int fd = makeSide(side);
    if (fd < 0) {
        error = what + " " + quoted(path) + " cannot be written: " + std::strerror(errno);
        return nullptr;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    std::unique_ptr<TraceFile> trace(new TraceFile(target, side));
    trace->out_.open(side, std::ios::binary | std::ios::trunc);
    if (!trace->out_) {
        // The destructor removes the side file and disarms.
        error = what + " " + quoted(path) + " cannot be written";
        return nullptr;
    }
    return trace;
}

TraceFile::TraceFile(fs::path target, fs::path side) : target_(std::move(target)), side_(std::move(side)) {}

TraceFile::~TraceFile() {
    if (finished_) return;
    out_.close();
    std::error_code ec;
    fs::remove(side_, ec);
    disarm(side_.string());
}

bool TraceFile::finish(std::string& error) {
    out_.close();
    if (out_.fail()) {
        error = "the trace file " + quoted(target_) + " could not be written";
        return false;
    }
    std::error_code ec;
    fs::rename(side_, target_, ec);
    if (ec) {
        error = "the trace could not be put in place at " + quoted(target_) + ": " + ec.message();
        return false;
    }
    disarm(side_.string());
    finished_ = true;
    return true;
}

}  // namespace cb::scenario
