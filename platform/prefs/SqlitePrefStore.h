#pragma once
// The preference store the game ships with: one SQLite database file.
//
// - Every value is read into memory when the store opens; reads never touch the file.
// - Writes mark their key dirty; `commit` writes the dirty keys in one transaction, and does
//   nothing when none is dirty. A commit that returned has survived a kill of the process (and a
//   power cut).
// - One writer at a time. The store holds its file for as long as it lives, through an advisory
//   lock (flock) on "<file>.lock" beside it, taken before the file is read, made or moved aside and
//   dropped by the kernel when the process ends, however it ends. A second store on the same file,
//   in this process or another, writes nothing: it reads the values as they are, plays on with
//   them in memory and says so in one warning line. So two stores never commit over each other's
//   values (each would write a checksum over its own, and the next start would read damage). The
//   lock file belongs to the store and stays: removing it would race with the next process.
// - What the path may name. A missing file: the store is made, whole, under the lock. A regular
//   file, or a link to one: the store is the file the link points at, and the link stays. Anything
//   else (a folder, a fifo, a device, a socket, a link to nothing, an empty path) is refused: the
//   store touches nothing, runs in memory, and `refusal` says why.
// - A store that cannot be read (not a database, cut short, damaged, another schema, an empty
//   file, values that do not match their checksum) is moved aside to "<file>.damaged-<n>", kept,
//   and a fresh store is started; one warning line names both paths. `wasReset` tells callers.
//   That holds where the store is expected (the data folder, the game's own). At a path the player
//   chose (`Options::chosenPath`), only a file that is recognisably one of these stores, SQLite's
//   header with the game's application id, is ever moved aside: any other file (a mistyped
//   `--prefs notes.txt`, another program's database, an empty file) is refused instead.
// - A store that can be read but not written (a read-only file or folder, a lock that cannot be
//   made, a full disk, an error on the files SQLite keeps beside it) is used read-only and never
//   moved aside: its values are read into memory, nothing is saved this run, and one warning line
//   says exactly that. Only a file that fails its check (SQLite's, the game's own) is damage.
// - A commit that fails (disk full, I/O error) logs one warning line, keeps every value in memory
//   and pending, and is tried again after a pause of real time that doubles from 0.1 s up to 4 s
//   (a full disk does not empty by being asked every frame); the destructor tries once more. What
//   was committed before stays on disk.
// - When no file can be opened or made at all, the store runs in memory for the run and says so.
// - The file is the game's own: values are checksummed, so an edit by hand reads as damage.

#include "platform/core/PrefStore.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

class SqlitePrefStore final : public PrefStore {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        // The registered SQLite VFS that does the file I/O; empty: SQLite's default. Tests pass one
        // that fails writes on demand.
        std::string vfs = {};
        // The path was chosen by the player (`--prefs`) rather than being the data folder's store:
        // a file there that is not one of these stores is refused, never moved aside.
        bool chosenPath = false;
        // The real-time clock that paces retries of failing commits; empty: Clock::now.
        std::function<Clock::time_point()> clock = {};
    };

    explicit SqlitePrefStore(std::filesystem::path path);
    SqlitePrefStore(std::filesystem::path path, Options options);
    ~SqlitePrefStore() override;  // commits what is pending
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    // prefs.sqlite in the data folder (platform/services/DataFolder.h); nothing without one.
    static std::optional<std::filesystem::path> defaultPath();

    // The store's file and the files kept beside it (SQLite's journals, the lock), which nothing
    // else may write.
    static std::vector<std::filesystem::path> filesOf(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    // The file at `path` could not be read when the store opened and was moved aside: the store
    // started empty, so the player is asked for consent again.
    bool wasReset() const { return !movedAsideTo_.empty(); }
    const std::filesystem::path& movedAsideTo() const { return movedAsideTo_; }
    // False when the store keeps values in memory only: no file could be opened or made, the file
    // is read-only or in use, or the path was refused.
    bool isPersistent() const { return db_ != nullptr; }
    // The values came from the file, but nothing will be written to it (read-only, or in use).
    bool isReadOnly() const { return readOnly_; }
    // Why the path was refused, as a whole sentence naming it; empty when it was not.
    const std::string& refusal() const { return refusal_; }
    // The last commit that had something to write failed; its changes are still pending.
    bool isFailing() const { return failing_; }

    std::optional<PrefValue> find(std::string_view key) const override;
    std::vector<std::pair<std::string, PrefValue>> entries() const override;
    void clear() override;
    void commit() override;
    bool hasUnsavedChanges() const override { return unsaved_; }

private:
    struct Entry {
        PrefValue value;
        bool dirty;
    };
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    struct Problem {
        enum class Kind {
            Damage,    // the file fails its check: the only problem that moves it aside
            Locked,    // another program holds the file
            ReadOnly,  // it reads but will not take writes
            Storage,   // the disk or the files beside it fail (full, I/O errors, no side file)
        };
        std::string reason;
        Kind kind = Kind::Damage;
    };
    static Problem problemOf(sqlite3* db, int rc);
    enum class Lock { Held, HeldElsewhere, Unavailable };

    void open();
    std::optional<std::string> refusalOfPlace();
    Lock takeLock(std::string& problem);
    void useReadOnly(std::string_view what, const std::string& reason, bool shared);
    std::optional<Problem> openExisting();
    std::optional<Problem> readSnapshot(bool shared);
    std::optional<Problem> checkAndLoad();
    std::optional<Problem> createFresh();
    std::optional<Problem> loadValues();
    std::optional<std::filesystem::path> moveAside(std::string& error) const;
    void closeDatabase(bool keepJournal);
    void saveNow();
    Clock::time_point now() const;
    bool run(sqlite3_stmt* statement);
    bool writeDirty();
    std::int64_t digest() const;
    void write(std::string_view key, PrefValue value) override;

    std::filesystem::path path_;  // as given, for messages
    std::filesystem::path file_;  // the file itself: `path_` with a final link followed
    Options options_;
    std::filesystem::path movedAsideTo_;
    std::string refusal_;
    std::map<std::string, Entry, std::less<>> values_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    Statement begin_, upsert_, deleteAll_, setDigest_, commit_, rollback_;
    std::string lastError_;
    Clock::duration retryDelay_{};
    Clock::time_point retryAt_{};
    bool unsaved_ = false;
    bool clearPending_ = false;
    bool failing_ = false;
    bool readOnly_ = false;
};

}  // namespace cb
