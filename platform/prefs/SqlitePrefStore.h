#pragma once
// The preference store the game ships with: one SQLite database file.
//
// - Every value is read into memory when the store opens; reads never touch the file.
// - Writes mark their key dirty; `commit` writes the dirty keys in one transaction, and does
//   nothing when none is dirty. A commit that returned has survived a kill of the process (and a
//   power cut).
// - A store that cannot be read (not a database, cut short, damaged, another schema, an empty
//   file, values that do not match their checksum) is moved aside to "<path>.damaged-<n>", kept,
//   and a fresh store is started; one warning line names both paths. `wasReset` tells callers.
// - A commit that fails (disk full, I/O error) logs one warning line, keeps every value in memory
//   and pending, and is retried at each later commit; what was committed before stays on disk.
// - When no file can be opened or made at all, the store runs in memory for the run and says so.
// - The file is the game's own: values are checksummed, so an edit by hand reads as damage.

#include "platform/prefs/PrefStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

class SqlitePrefStore final : public PrefStore {
public:
    struct Options {
        // The registered SQLite VFS that does the file I/O; empty: SQLite's default. Tests pass one
        // that fails writes on demand.
        std::string vfs;
    };

    explicit SqlitePrefStore(std::filesystem::path path);
    SqlitePrefStore(std::filesystem::path path, Options options);
    ~SqlitePrefStore() override;  // commits what is pending
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    // $XDG_DATA_HOME/cellblock/prefs.sqlite, or ~/.local/share/cellblock/prefs.sqlite when that is
    // unset or not absolute (a relative XDG path is ignored, as the XDG rules say).
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return path_; }
    // The file at `path` could not be read when the store opened and was moved aside: the store
    // started empty, so the player is asked for consent again.
    bool wasReset() const { return !movedAsideTo_.empty(); }
    const std::filesystem::path& movedAsideTo() const { return movedAsideTo_; }
    // False when the store could open no file and keeps values in memory only.
    bool isPersistent() const { return db_ != nullptr; }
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
        std::string reason;
        bool locked = false;  // another process holds the file: not damage, never moved aside
    };

    void open();
    std::optional<Problem> openExisting();
    std::optional<Problem> createFresh();
    std::optional<Problem> loadValues();
    std::optional<std::filesystem::path> moveAside(std::string& error) const;
    void closeDatabase(bool keepJournal);
    bool run(sqlite3_stmt* statement);
    bool writeDirty();
    std::int64_t digest() const;
    void write(std::string_view key, PrefValue value) override;

    std::filesystem::path path_;
    Options options_;
    std::filesystem::path movedAsideTo_;
    std::map<std::string, Entry, std::less<>> values_;
    sqlite3* db_ = nullptr;
    Statement begin_, upsert_, deleteAll_, setDigest_, commit_, rollback_;
    std::string lastError_;
    bool unsaved_ = false;
    bool clearPending_ = false;
    bool failing_ = false;
};

}  // namespace cb
