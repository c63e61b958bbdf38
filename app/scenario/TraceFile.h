#pragma once
// Where `cellblock run --trace` writes: a new file beside the one asked for, renamed over it when
// the run ends, so a run cut short leaves what was there whole and no reader sees half a trace.
//
// - Refused, touching nothing: a path that names a file the run needs (the script, the store and
//   the files beside it), compared by identity (device and inode, links followed) and, for files
//   not made yet, by name; and a path that exists but is not a regular file (or a link to one).
// - A link is followed: the trace replaces the file it points at, and the link stays.
// - A signal that ends the process while the trace is written (SIGINT, SIGTERM, SIGHUP, where
//   nothing else handles it) removes the side file first; one trace at a time is looked after so.
// - Main thread only.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace cb::scenario {

class TraceFile {
public:
    // Null, with `error` saying why, when the path is refused or no side file can be made there.
    // `what` names the file in that sentence (a recording is written by the same rules).
    static std::unique_ptr<TraceFile> create(const std::filesystem::path& path,
                                             const std::vector<std::filesystem::path>& keep, std::string& error,
                                             const std::string& what = "the trace file");
    ~TraceFile();  // an unfinished trace leaves no side file
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    std::ostream& stream() { return out_; }
    // Puts the trace in place; false, with `error`, when it could not be written or renamed.
    bool finish(std::string& error);

private:
    TraceFile(std::filesystem::path target, std::filesystem::path side);

    std::filesystem::path target_, side_;
    std::ofstream out_;
    bool finished_ = false;
};

}  // namespace cb::scenario
