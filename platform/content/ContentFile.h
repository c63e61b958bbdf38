#pragma once
// Reading and writing content files: one rule for the loader and for `cellblock fmt`.
//
// - Only regular files are read (a folder, a fifo, a device or a socket is refused without
//   blocking on it), and at most content_limits::kMaxFileBytes of them: a larger file is refused
//   after reading one byte past the limit, never read to its end.
// - Which files: those inside the content folder, by the rule of ContentPath.h. fmt goes by the
//   same rule, so it never writes through a link to a file the loader would refuse to read.
// - A file is replaced, never written in place: the new text goes in full to a side file in the
//   same folder ("<name>.fmt-XXXXXX"), is checked and synced, takes the file's permissions, and is
//   renamed over the file only when the file is still exactly as it was read (an author's save
//   meanwhile wins); then the folder is synced. Any failure leaves the file as it was, removes the
//   side file and says why. A read-only file is left alone. A kill at any moment leaves either the
//   old file or the new one whole (and at worst a side file, which no content reader lists).

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/content/ContentError.h"

namespace cb::content {

// What a file was when it was read: the same file, not changed since.
struct FileStamp {
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::timespec modified{}, changed{};
    unsigned mode = 0;  // its permission bits
    bool operator==(const FileStamp& other) const;
};

struct ContentFileText {
    std::string text;
    FileStamp stamp;
};

// The file's bytes (a byte-order mark included, as it stands), or nothing with a located error.
std::optional<ContentFileText> readContentFile(const std::filesystem::path& path, const std::string& shown,
                                               ContentErrors& errors);

// Replaces the file read as `read` with `text`, as described above; "" when done, else why not,
// as a phrase ("the disk is full (No space left on device)").
std::string replaceContentFile(const std::filesystem::path& path, std::string_view text, const ContentFileText& read);

// What `cellblock fmt` did with one file.
struct FormattedFile {
    enum class Outcome { InLayout, LaidOut, NotInLayout, Refused } outcome = Outcome::Refused;
    std::string name;      // as shown: from the content folder when inside it
    ContentErrors errors;  // why it was refused
};

// Lays out `file` (a path as the user gave it, or found by listing `root`); with `check`, only
// says whether it is in the layout. Refused: a file outside the content folder (by a link or
// not), one that cannot be read or laid out, or one that could not be replaced.
FormattedFile formatContentFile(const std::filesystem::path& root, const std::filesystem::path& file, bool check);

}  // namespace cb::content
