/*
 * Reads a content file with a stamp of its state, lays its text out and swaps the new text in for
 * the old. formatContentFile drives the rest: contentPathOf confines the path, readContentFile
 * fetches the text, formatContent lays it out, and replaceContentFile runs when the result differs
 * and `check` is off. The ContentFileText from the read ties both ends together, since its stamp
 * and bytes are compared with the disk just before the rename. System errors are turned into
 * phrases on the way.
 */
#include "platform/content/ContentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/content/ContentFormat.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/ContentPath.h"

namespace cb::content {

namespace fs = std::filesystem;

namespace {

std::string why(int error) { return std::strerror(error); }

// Reduces a stat result to what tells a swapped or touched file: an editor that saves by renaming
// a new file into place shows in `inode`, a write in the times, a chmod in `mode` and `changed`.
FileStamp stampOf(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<std::uintmax_t>(info.st_dev);
    stamp.inode = static_cast<std::uintmax_t>(info.st_ino);
    stamp.size = static_cast<std::uintmax_t>(info.st_size);
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    // The mask drops the file type bits, so the value can go straight to fchmod later: 0100644
    // becomes 0644.
    stamp.mode = static_cast<unsigned>(info.st_mode & 07777);
    return stamp;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a fifo";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closed here so that its error is seen: on some file systems a failed write shows only then.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// A side file that goes away unless it was renamed into place.
class SideFile {
public:
    explicit SideFile(const fs::path& beside) {
        name_ = beside.string() + ".fmt-XXXXXX";
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0) error_ = errno;
    }
    ~SideFile() {
        if (fd_ >= 0) ::close(fd_);
        // When mkostemp failed there is no file to remove, and after kept() the side name has
        // already become the real file.
        if (!kept_ && error_ == 0) ::unlink(name_.c_str());
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    int fd() const { return fd_; }
    int error() const { return error_; }
    const std::string& name() const { return name_; }
    int close() {
        const int rc = ::close(fd_);
        // Forgotten even when close reports an error, so the destructor cannot close a number that
        // may by then belong to another file.
        fd_ = -1;
        return rc;
    }
    void kept() { kept_ = true; }

private:
    std::string name_;
    int fd_ = -1;
    int error_ = 0;
    bool kept_ = false;
};

// A failed write or sync as a phrase; a full disk is named as such.
std::string writeProblem(const char* what, int error) {
    if (error == ENOSPC || error == EDQUOT) return std::string("the disk is full (") + why(error) + ")";
    if (error == EFBIG) return std::string("the file would be larger than this process may write (") + why(error) + ")";
    return std::string(what) + " (" + why(error) + ")";
}

// The bytes of an open file, at most `limit` + 1 of them.
bool readAll(int fd, std::size_t limit, std::string& out, int& error) {
    out.clear();
    char buffer[65536];
    // Passing `limit` ends the loop and still returns true, so the caller must compare the size
    // itself. A file of exactly `limit` bytes gets one more read, which returns 0 at its end.
    while (out.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

void syncFolderOf(const fs::path& file, std::string& problem) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        problem = "it was replaced, but its folder could not be synced (" + why(errno) + ")";
    if (fd >= 0) ::close(fd);
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec && mode == other.mode;
}

std::optional<ContentFileText> readContentFile(const fs::path& path, const std::string& shown, ContentErrors& errors) {
    const auto refuse = [&](std::string problem) {
        errors.add(ContentError{shown, "", std::move(problem)});
        return std::nullopt;
    };
    // Without blocking: opening a fifo for reading would wait for a writer.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) return refuse("cannot read the file (" + why(errno) + ")");
    struct stat info {};
    // fstat asks the open descriptor, not the path, so kind and size belong to the very file read
    // below, even if the name is given to another in between.
    if (::fstat(fd.get(), &info) != 0) return refuse("cannot read the file (" + why(errno) + ")");
    if (!S_ISREG(info.st_mode)) return refuse(std::string("expected a content file, got ") + kindOf(info.st_mode));
    const std::size_t limit = content_limits::kMaxFileBytes;
    const auto tooLarge = [&] {
        return refuse("the file is larger than " + std::to_string(limit) + " bytes, the limit of a content file");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > limit) return tooLarge();
    ContentFileText read;
    int error = 0;
    if (!readAll(fd.get(), limit, read.text, error)) return refuse("cannot read the file (" + why(error) + ")");
    if (read.text.size() > limit) return tooLarge();  // it grew while being read
    // The stamp dates from before the read, so a write that lands during it can still show as a
    // difference in replaceContentFile.
    read.stamp = stampOf(info);
    return read;
}

std::string replaceContentFile(const fs::path& path, std::string_view text, const ContentFileText& read) {
    // Made read-only by its author (even for a user whom permissions do not bind), or not ours
    // to write.
    if ((read.stamp.mode & S_IWUSR) == 0) return "the file is read-only";
    // rename asks for rights on the folder, not on the file, so without this test a file the user
    // may not write could be replaced all the same.
    if (::access(path.c_str(), W_OK) != 0) {
        if (errno == EACCES || errno == EROFS || errno == EPERM) return "the file is read-only (" + why(errno) + ")";
        return "the file cannot be written (" + why(errno) + ")";
    }
    SideFile side(path);
    if (side.fd() < 0) return writeProblem("no side file could be made beside it", side.error());
    std::size_t done = 0;
    // write may take fewer bytes than offered: `done` moves on by what it took, and the loop
    // offers the rest.
    while (done < text.size()) {
        const ssize_t n = ::write(side.fd(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return writeProblem("the side file could not be written", errno);
        done += static_cast<std::size_t>(n);
    }
    // mkostemp creates the file for its owner alone (0600). The mode is set before the rename, so
    // the real name never shows those narrower rights.
    if (::fchmod(side.fd(), static_cast<mode_t>(read.stamp.mode)) != 0)
        return "the side file could not take the file's permissions (" + why(errno) + ")";
    // The bytes must reach the disk before the name does: after a crash, a file renamed but not
    // synced could turn up empty.
    if (::fsync(side.fd()) != 0) return writeProblem("the side file could not be synced", errno);
    if (side.close() != 0) return writeProblem("the side file could not be written", errno);

    // Still the file that was read, with what was read: an author who saved meanwhile keeps it.
    struct stat now {};
    // lstat here and O_NOFOLLOW below look at the name itself, so a path that has become a link
    // since the read counts as changed.
    if (::lstat(path.c_str(), &now) != 0) return "the file is gone (" + why(errno) + ")";
    Descriptor again(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    std::string current;
    int error = 0;
    // The stamp is the cheap test and comes first. The bytes are read again because a save of
    // equal length within one clock tick can leave the stamp as it was.
    if (!S_ISREG(now.st_mode) || !(stampOf(now) == read.stamp) || again.get() < 0 ||
        !readAll(again.get(), content_limits::kMaxFileBytes, current, error) || current != read.text)
        return "the file changed since it was read; run fmt again";

    if (::rename(side.name().c_str(), path.c_str()) != 0) return "it could not be replaced (" + why(errno) + ")";
    side.kept();
    std::string problem;
    // A failure here returns text like the others, though the new file is already in place.
    // formatContentFile tells them apart by the phrase's first words, so the wording in
    // syncFolderOf and that test must change together.
    syncFolderOf(path, problem);
    return problem;
}

FormattedFile formatContentFile(const fs::path& root, const fs::path& file, bool check) {
    FormattedFile result;
    std::error_code ec;
    // Worked out on names alone, for display: root "content" and file "content/ui/a.json" give
    // "ui/a.json". A result that starts with ".." lies outside, and the file is then shown as the
    // user gave it.
    const fs::path shownPath =
        fs::absolute(file, ec).lexically_normal().lexically_relative(fs::absolute(root, ec).lexically_normal());
    const bool insideByName = !shownPath.empty() && *shownPath.begin() != "..";
    result.name = insideByName ? shownPath.generic_string() : file.string();
    result.errors = ContentErrors(result.name);

    // The loader's rule: a file of the content folder, and not one a link takes elsewhere.
    const ContentPath confined = contentPathOf(root, file);
    if (!confined) {
        result.errors.add("", confined.problem);
        return result;
    }
    auto read = readContentFile(confined.path, result.name, result.errors);
    if (!read) return result;
    auto formatted = formatContent(read->text, result.name, result.errors);
    if (!formatted) return result;
    // Equal bytes mean no write, so the file keeps its times. A file that opens with a byte-order
    // mark does not match, as formatContent drops the mark.
    if (*formatted == read->text) {
        result.outcome = FormattedFile::Outcome::InLayout;
        return result;
    }
    if (check) {
        result.outcome = FormattedFile::Outcome::NotInLayout;
        return result;
    }
    if (std::string problem = replaceContentFile(confined.path, *formatted, *read); !problem.empty()) {
        // A rename done but not synced has replaced the file all the same.
        const bool replaced = problem.starts_with("it was replaced");
        result.errors.add("", replaced ? problem : "not laid out: " + problem + "; the file is as it was");
        return result;
    }
    result.outcome = FormattedFile::Outcome::LaidOut;
    return result;
}

}  // namespace cb::content
