#include "app/scenario/TraceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    const fs::path x = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path y = fs::weakly_canonical(b, ec);
    return !ec && x == y;
}

}  // namespace

std::unique_ptr<TraceFile> TraceFile::create(const fs::path& path, const std::vector<fs::path>& keep,
                                             std::string& error) {
    const auto refuse = [&](const std::string& why) {
        error = "the trace file " + quoted(path) + " is refused: " + why + "; nothing was touched";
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
    const int fd = ::mkstemp(side.data());
    if (fd < 0) {
        error = "the trace file " + quoted(path) + " cannot be written: " + std::strerror(errno);
        return nullptr;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    std::unique_ptr<TraceFile> trace(new TraceFile(target, side));
    trace->out_.open(side, std::ios::binary | std::ios::trunc);
    if (!trace->out_) {
        error = "the trace file " + quoted(path) + " cannot be written";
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
    finished_ = true;
    return true;
}

}  // namespace cb::scenario
