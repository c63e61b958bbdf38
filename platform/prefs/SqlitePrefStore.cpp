#include "platform/prefs/SqlitePrefStore.h"

#include "platform/core/Log.h"
#include "platform/services/DataFolder.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace cb {

namespace fs = std::filesystem;

namespace {

// Durability. The database runs in WAL mode with synchronous=FULL:
// - A commit appends the changed pages and a commit frame to the "-wal" file; the transaction
//   exists once that frame is written. Every write reaches the kernel before COMMIT returns, so a
//   SIGKILL right after a commit loses nothing: the kernel still holds and writes out the data.
//   A kill in the middle of a commit leaves frames without a valid commit frame, which recovery
//   ignores (frames are checksummed), so the store comes back exactly as at the previous commit.
// - synchronous=FULL adds an fsync of the WAL at every commit, so a commit also survives a power
//   cut or an OS crash, which NORMAL would not promise in WAL mode. We commit only in frames that
//   changed something (a button press, a level won), so that fsync is rare and cheap.
// - WAL rather than a rollback journal: one file appended and synced per commit instead of a
//   journal written, synced, the database written, synced and the journal deleted.
constexpr int kApplicationId = 0x43625072;  // "CbPr", so that no other SQLite file passes for ours
constexpr int kSchemaVersion = 1;
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY NOT NULL) "
    "STRICT, WITHOUT ROWID";
// One row: a checksum over every key and value, written in the same transaction as they are. It
// catches what SQLite itself cannot see: bytes flipped inside a value, a row lost or gained.
constexpr const char* kDigestTable = "CREATE TABLE digest(value INTEGER NOT NULL) STRICT";
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
// Files SQLite keeps next to a database; they belong to it and move with it.
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};
// Failing commits are tried again after this pause, doubled at each failure up to the longest.
constexpr std::chrono::milliseconds kFirstRetryDelay{100};
constexpr std::chrono::milliseconds kLongestRetryDelay{4000};

bool isLock(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isReadOnlyError(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

// Errors of the disk or of the files beside the store, not of what the store holds: a full disk,
// an I/O error, a journal or shared-memory file that cannot be made or grown. A read cut short is
// the file's own fault (it is shorter than its header says).
bool isStorageError(int rc) {
    if (rc == SQLITE_IOERR_SHORT_READ) return false;
    switch (rc & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_PERM:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL: return true;
        default: return false;
    }
}

// One-row queries: the text of the columns of each row, joined with '|', gathered.
int query(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* raw = nullptr;
    int result = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (result != SQLITE_OK) return result;
    while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
        std::string row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            const auto* text = sqlite3_column_text(raw, column);
            if (column > 0) row += '|';
            if (text != nullptr) row += reinterpret_cast<const char*>(text);
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(raw);
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

bool existsNoFollow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A rename is durable only once the folder holding it is synced.
void syncDirectory(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

const char* vfsName(const std::string& vfs) { return vfs.empty() ? nullptr : vfs.c_str(); }

// FNV-1a, 64 bits: small, stable across builds and platforms, plenty to notice damage.
class Checksum {
public:
    void addBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    void addWord(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            const unsigned char byte = static_cast<unsigned char>(word >> (8 * i));
            addBytes(&byte, 1);
        }
    }
    std::int64_t value() const { return static_cast<std::int64_t>(hash_); }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

void SqlitePrefStore::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqlitePrefStore::Problem SqlitePrefStore::problemOf(sqlite3* db, int rc) {
    Problem problem{db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    if (isLock(rc)) problem.kind = Problem::Kind::Locked;
    else if (isReadOnlyError(rc)) problem.kind = Problem::Kind::ReadOnly;
    else if (isStorageError(rc)) problem.kind = Problem::Kind::Storage;
    return problem;
}

SqlitePrefStore::SqlitePrefStore(fs::path path) : SqlitePrefStore(std::move(path), Options{}) {}

SqlitePrefStore::SqlitePrefStore(fs::path path, Options options)
    : path_(std::move(path)), file_(path_), options_(std::move(options)) {
    open();
}

SqlitePrefStore::~SqlitePrefStore() {
    saveNow();  // the last chance: no pause before it
    closeDatabase(false);
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::optional<fs::path> SqlitePrefStore::defaultPath() {
    const auto folder = dataFolder();
    if (!folder) return std::nullopt;
    return *folder / "prefs.sqlite";
}

std::vector<fs::path> SqlitePrefStore::filesOf(const fs::path& path) {
    std::vector<fs::path> files = {path, withSuffix(path, ".lock")};
    for (const char* suffix : kCompanions) files.push_back(withSuffix(path, suffix));
    return files;
}

// ---------------------------------------------------------------------------------------------
// Opening

void SqlitePrefStore::open() {
    if (auto refusal = refusalOfPlace()) {
        refusal_ = "the preference store \"" + path_.string() + "\" is refused: " + *refusal + "; nothing was touched";
        return;
    }
    const bool exists = existsNoFollow(file_);
    std::error_code ec;
    if (!exists && file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);  // failing shows below

    const auto inMemoryOnly = [this](std::string_view what, std::string_view reason) {
        closeDatabase(true);
        values_.clear();
        Log::warning("prefs: the store at \"", path_.string(), "\" ", what, " (", reason,
                     "); progress will not be saved this run");
    };

    std::string lockProblem;
    switch (takeLock(lockProblem)) {
        case Lock::HeldElsewhere: return useReadOnly("is in use by another program", "", true);
        case Lock::Unavailable:
            if (!exists) return inMemoryOnly("could not be created", lockProblem);
            return useReadOnly("can be read but not written", lockProblem, false);
        case Lock::Held: break;
    }

    if (exists) {
        // The folder too: SQLite keeps its journal beside the file.
        const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
        if (::access(file_.c_str(), W_OK) != 0)
            return useReadOnly("can be read but not written", std::string("the file: ") + std::strerror(errno), false);
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return useReadOnly("can be read but not written", std::string("its folder: ") + std::strerror(errno),
                               false);
        const auto problem = openExisting();
        if (!problem) return;
        closeDatabase(true);  // keep its journal as it is: it goes aside with the file
        values_.clear();
        switch (problem->kind) {
            case Problem::Kind::Locked: return useReadOnly("is in use by another program", problem->reason, true);
            case Problem::Kind::ReadOnly:
            case Problem::Kind::Storage: return useReadOnly("can be read but not written", problem->reason, false);
            case Problem::Kind::Damage: break;
        }
        std::string error;
        const auto aside = moveAside(error);
        if (!aside) return inMemoryOnly("could not be read nor moved aside", problem->reason + "; " + error);
        movedAsideTo_ = *aside;
        Log::warning("prefs: the store at \"", path_.string(), "\" could not be read (", problem->reason,
                     "); moved it aside to \"", aside->string(), "\" and started a fresh one");
    } else {
        // A journal without its database would be replayed onto the fresh one.
        bool leftovers = false;
        for (const char* suffix : kCompanions) leftovers = leftovers || existsNoFollow(withSuffix(file_, suffix));
        if (leftovers) {
            std::string error;
            const auto aside = moveAside(error);
            if (!aside) return inMemoryOnly("has journal files left without it that could not be moved aside", error);
            Log::warning("prefs: the store at \"", path_.string(),
                         "\" was missing but its journal files were not; "
                         "moved them aside to \"",
                         aside->string(), "\" and started a fresh one");
        }
    }
    if (const auto problem = createFresh()) return inMemoryOnly("could not be created", problem->reason);
    if (const auto problem = openExisting())
        return inMemoryOnly("could not be opened after creating it", problem->reason);
}

std::optional<std::string> SqlitePrefStore::refusalOfPlace() {
    if (path_.empty()) return std::string("an empty path names no file");
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path_, ec))) {
        file_ = fs::canonical(path_, ec);
        if (ec) return "it is a link to nothing (" + ec.message() + ")";
    }
    struct stat info {};
    if (::stat(file_.c_str(), &info) != 0) return std::nullopt;  // missing: it will be made; other errors show then
    if (!S_ISREG(info.st_mode)) {
        const char* kind = S_ISDIR(info.st_mode)                            ? "a folder"
                           : S_ISFIFO(info.st_mode)                         ? "a fifo"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                           : S_ISSOCK(info.st_mode)                         ? "a socket"
                                                                            : "not a regular file";
        return std::string("it is ") + kind + ", not a file";
    }
    if (!options_.chosenPath) return std::nullopt;

    // Only the header is read, never written: the file may be the player's own document.
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::string("it cannot be read (") + std::strerror(errno) + ")";
    std::array<unsigned char, 100> header{};
    std::size_t got = 0;
    while (got < header.size()) {
        const ssize_t n = ::read(fd, header.data() + got, header.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    static constexpr char kSqliteHeader[] = "SQLite format 3";  // and its terminating zero: 16 bytes
    if (got == 0) return std::string("it is an empty file, not a Cellblock preference store");
    if (got < header.size() || std::memcmp(header.data(), kSqliteHeader, sizeof kSqliteHeader) != 0)
        return std::string("it is not a Cellblock preference store (not an SQLite database)");
    const std::uint32_t applicationId = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                                        (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (applicationId != static_cast<std::uint32_t>(kApplicationId))
        return std::string("it is not a Cellblock preference store (another program's SQLite database)");
    return std::nullopt;
}

SqlitePrefStore::Lock SqlitePrefStore::takeLock(std::string& problem) {
    const fs::path lockFile = withSuffix(file_, ".lock");
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    int error = errno;
    if (fd < 0 && (error == EACCES || error == EPERM || error == EROFS)) {
        // A lock file that exists but may not be written still locks: flock needs no write access.
        fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0 && errno != ENOENT) error = errno;
    }
    if (fd < 0) {
        problem = "its lock file \"" + lockFile.string() + "\" cannot be made: " + std::strerror(error);
        return Lock::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Lock::HeldElsewhere;
        problem = "its lock file \"" + lockFile.string() + "\" cannot be locked: " + std::strerror(error);
        return Lock::Unavailable;
    }
    lockFd_ = fd;
    return Lock::Held;
}

void SqlitePrefStore::useReadOnly(std::string_view what, const std::string& reason, bool shared) {
    const auto problem = readSnapshot(shared);
    closeDatabase(true);
    const std::string why = reason.empty() ? std::string() : " (" + reason + ")";
    if (problem) {
        values_.clear();
        Log::warning("prefs: the store at \"", path_.string(), "\" ", what, why, " and could not be read (",
                     problem->reason, "); left as it is, progress will not be saved this run");
        return;
    }
    readOnly_ = true;
    Log::warning("prefs: the store at \"", path_.string(), "\" ", what, why,
                 "; using its values read-only, changes will not be saved this run");
}

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::readSnapshot(bool shared) {
    if (!existsNoFollow(file_)) return Problem{"there is no file yet"};
    // Nobody else writes it and no journal holds newer pages: read the file as it stands, without
    // the shared-memory index that a read-only folder could not hold.
    // A journal that holds nothing (one made by an open that failed on a full disk) counts as none.
    std::error_code ec;
    const fs::path wal = withSuffix(file_, "-wal");
    const bool walHoldsNothing =
        !existsNoFollow(wal) || (fs::is_regular_file(wal, ec) && fs::file_size(wal, ec) == 0 && !ec);
    const bool immutable = !shared && walHoldsNothing;
    std::string uri = "file:";
    for (const char c : fs::absolute(file_).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789abcdef";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    if (immutable) uri += "?immutable=1";
    const int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE,
                                   vfsName(options_.vfs));
    if (rc != SQLITE_OK) return problemOf(db_, rc);
    // One read transaction: a writer elsewhere cannot land a commit between the values and their
    // checksum.
    if (const int begun = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); begun != SQLITE_OK)
        return problemOf(db_, begun);
    auto problem = checkAndLoad();
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    for (auto& [key, entry] : values_) entry.dirty = false;
    return problem;
}

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::openExisting() {
    std::error_code ec;
    if (fs::is_regular_file(file_, ec) && fs::file_size(file_, ec) == 0 && !ec) {
        // We never leave an empty file behind (a fresh store is made whole before it is put in
        // place), so an empty file is damage, not a new database.
        return Problem{"the file is empty"};
    }
    const auto failure = [this](int rc) { return problemOf(db_, rc); };
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, vfsName(options_.vfs));
    if (rc != SQLITE_OK) return failure(rc);
    if (auto problem = checkAndLoad()) return problem;

    std::vector<std::string> rows;
    if ((rc = query(db_, "PRAGMA journal_mode = WAL", rows)) != SQLITE_OK) return failure(rc);
    if (rows != std::vector<std::string>{"wal"})
        return Problem{"cannot switch to write-ahead logging", Problem::Kind::Storage};
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(rc);
    // The file and its folder may be written (checked before), yet SQLite will not: a header that
    // claims a newer format, which the game never writes. Every commit would fail for ever, so it
    // is no better than a damaged one.
    if (sqlite3_db_readonly(db_, "main") != 0) return Problem{"the file cannot be written"};

    const auto prepare = [this](const char* sql, Statement& statement) {
        sqlite3_stmt* raw = nullptr;
        const int result = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement.reset(raw);
        return result;
    };
    if ((rc = prepare("BEGIN IMMEDIATE", begin_)) != SQLITE_OK ||
        (rc = prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                      upsert_)) != SQLITE_OK ||
        (rc = prepare("DELETE FROM prefs", deleteAll_)) != SQLITE_OK ||
        (rc = prepare("UPDATE digest SET value = ?1", setDigest_)) != SQLITE_OK ||
        (rc = prepare("COMMIT", commit_)) != SQLITE_OK || (rc = prepare("ROLLBACK", rollback_)) != SQLITE_OK)
        return failure(rc);
    return std::nullopt;
}

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::checkAndLoad() {
    const auto failure = [this](int rc) { return problemOf(db_, rc); };
    // The file may be anything: let no schema it carries run code or write into SQLite's internals.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    int rc = SQLITE_OK;
    if ((rc = sqlite3_exec(db_, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(rc);

    std::vector<std::string> rows;
    if ((rc = query(db_, "PRAGMA quick_check", rows)) != SQLITE_OK) return failure(rc);
    if (rows.size() != 1 || rows.front() != "ok")
        return Problem{"integrity check: " + (rows.empty() ? std::string("no answer") : rows.front())};

    rows.clear();
    if ((rc = query(db_, "PRAGMA application_id", rows)) != SQLITE_OK) return failure(rc);
    if ((rc = query(db_, "PRAGMA user_version", rows)) != SQLITE_OK) return failure(rc);
    if (rows != std::vector<std::string>{std::to_string(kApplicationId), std::to_string(kSchemaVersion)})
        return Problem{"not a Cellblock preference store, or of another version"};
    rows.clear();
    if ((rc = query(db_, "SELECT type, name, sql FROM sqlite_schema ORDER BY name", rows)) != SQLITE_OK)
        return failure(rc);
    const std::vector<std::string> expected = {std::string("table|digest|") + kDigestTable,
                                               std::string("table|prefs|") + kPrefsTable};
    if (rows != expected) return Problem{"unexpected schema"};
    return loadValues();
}

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::loadValues() {
    values_.clear();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    Statement rowsOf(raw);
    const auto failure = [this](int result) { return problemOf(db_, result); };
    if (rc != SQLITE_OK) return failure(rc);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || sqlite3_column_type(raw, 1) != SQLITE_INTEGER)
            return Problem{"a row of the wrong shape"};
        const auto* text = sqlite3_column_text(raw, 0);
        std::string key(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        const sqlite3_int64 kind = sqlite3_column_int64(raw, 1);
        const int valueType = sqlite3_column_type(raw, 2);
        if (kind == kKindInt && valueType == SQLITE_INTEGER) {
            const sqlite3_int64 value = sqlite3_column_int64(raw, 2);
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
                return Problem{"an int value out of range under \"" + key + "\""};
            values_.emplace(std::move(key), Entry{PrefValue(static_cast<int>(value)), false});
        } else if (kind == kKindFloat && valueType == SQLITE_FLOAT) {
            const double value = sqlite3_column_double(raw, 2);
            if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX))
                return Problem{"a float value out of range under \"" + key + "\""};
            const float narrowed = static_cast<float>(value);
            if (static_cast<double>(narrowed) != value)
                return Problem{"a float value that is not a float under \"" + key + "\""};
            values_.emplace(std::move(key), Entry{PrefValue(narrowed), false});
        } else {
            return Problem{"a value of the wrong type under \"" + key + "\""};
        }
    }
    if (rc != SQLITE_DONE) return failure(rc);

    rc = sqlite3_prepare_v2(db_, "SELECT value FROM digest", -1, &raw, nullptr);
    Statement digestOf(raw);
    if (rc != SQLITE_OK) return failure(rc);
    std::vector<sqlite3_int64> stored;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) stored.push_back(sqlite3_column_int64(raw, 0));
    if (rc != SQLITE_DONE) return failure(rc);
    if (stored.size() != 1 || stored.front() != digest()) return Problem{"the values do not match their checksum"};
    return std::nullopt;
}

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::createFresh() {
    // Built under a side name and renamed into place, so that a kill half-way leaves either no
    // store or a whole empty one, never a half-made file that would read as damage. Only the
    // holder of the lock gets here, so the side name is its own.
    const fs::path fresh = withSuffix(file_, ".new");
    std::error_code ec;
    fs::remove(fresh, ec);  // a side file of an earlier attempt: never held a committed value
    for (const char* suffix : kCompanions) fs::remove(withSuffix(fresh, suffix), ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             vfsName(options_.vfs));
    // Small pages: the whole store is a few hundred bytes, and a commit writes each page it touches.
    const std::string script =
        std::string("PRAGMA page_size = 1024; PRAGMA synchronous = FULL; BEGIN; PRAGMA application_id = ") +
        std::to_string(kApplicationId) + "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; " +
        kPrefsTable + "; " + kDigestTable + "; INSERT INTO digest(value) VALUES(" + std::to_string(Checksum().value()) +
        "); COMMIT; PRAGMA journal_mode = WAL;";
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    std::optional<Problem> problem;
    if (rc != SQLITE_OK) problem = problemOf(db, rc);
    const int closed = sqlite3_close_v2(db);
    if (!problem && closed != SQLITE_OK) problem = Problem{sqlite3_errstr(closed)};
    if (problem) return problem;

    fs::rename(fresh, file_, ec);
    if (ec) return Problem{ec.message()};
    syncDirectory(file_);
    return std::nullopt;
}

std::optional<fs::path> SqlitePrefStore::moveAside(std::string& error) const {
    for (int n = 1; n < 100000; ++n) {
        const fs::path aside = withSuffix(file_, ".damaged-" + std::to_string(n));
        bool taken = existsNoFollow(aside);
        for (const char* suffix : kCompanions) taken = taken || existsNoFollow(withSuffix(aside, suffix));
        if (taken) continue;
        std::error_code ec;
        if (existsNoFollow(file_)) fs::rename(file_, aside, ec);
        for (const char* suffix : kCompanions) {
            if (!ec && existsNoFollow(withSuffix(file_, suffix)))
                fs::rename(withSuffix(file_, suffix), withSuffix(aside, suffix), ec);
        }
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        syncDirectory(file_);
        return aside;
    }
    error = "no free name to move it to";
    return std::nullopt;
}

void SqlitePrefStore::closeDatabase(bool keepJournal) {
    begin_.reset();
    upsert_.reset();
    deleteAll_.reset();
    setDigest_.reset();
    commit_.reset();
    rollback_.reset();
    if (db_ == nullptr) return;
    if (keepJournal) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading and writing

std::optional<PrefValue> SqlitePrefStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second.value;
}

std::vector<std::pair<std::string, PrefValue>> SqlitePrefStore::entries() const {
    std::vector<std::pair<std::string, PrefValue>> result;
    result.reserve(values_.size());
    for (const auto& [key, entry] : values_) result.emplace_back(key, entry.value);
    return result;
}

void SqlitePrefStore::write(std::string_view key, PrefValue value) {
    const auto it = values_.lower_bound(key);
    if (it != values_.end() && it->first == key) {
        if (it->second.value.identicalTo(value)) return;  // sliders write the same value over and over
        it->second = Entry{value, true};
    } else {
        values_.emplace_hint(it, std::string(key), Entry{value, true});
    }
    unsaved_ = true;
}

void SqlitePrefStore::clear() {
    values_.clear();
    clearPending_ = true;
    unsaved_ = true;
}

void SqlitePrefStore::commit() {
    if (failing_ && now() < retryAt_) return;  // a full disk does not empty by being asked every frame
    saveNow();
}

void SqlitePrefStore::saveNow() {
    if (!unsaved_ || db_ == nullptr) return;
    if (writeDirty()) {
        for (auto& [key, entry] : values_) entry.dirty = false;
        clearPending_ = false;
        unsaved_ = false;
        if (failing_) {
            failing_ = false;
            Log::info("prefs: saved to \"", path_.string(), "\" again");
        }
        return;
    }
    const std::string error = lastError_;
    if (sqlite3_get_autocommit(db_) == 0) run(rollback_.get());  // some errors leave it open
    retryDelay_ = failing_ ? std::min<Clock::duration>(retryDelay_ * 2, kLongestRetryDelay) : kFirstRetryDelay;
    retryAt_ = now() + retryDelay_;
    if (!failing_) {
        failing_ = true;
        Log::warning("prefs: could not save to \"", path_.string(), "\" (", error,
                     "); keeping the changes in memory and trying again after a pause that grows to 4 s");
    }
}

SqlitePrefStore::Clock::time_point SqlitePrefStore::now() const {
    return options_.clock ? options_.clock() : Clock::now();
}

bool SqlitePrefStore::run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool SqlitePrefStore::writeDirty() {
    if (!run(begin_.get())) return false;
    if (clearPending_ && !run(deleteAll_.get())) return false;
    sqlite3_stmt* upsert = upsert_.get();
    for (const auto& [key, entry] : values_) {
        if (!entry.dirty) continue;
        // The key lives in the map, unchanged until the statement has run: no copy needed.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const auto value = entry.value.intValue()) {
            sqlite3_bind_int(upsert, 2, kKindInt);
            sqlite3_bind_int(upsert, 3, *value);
        } else {
            sqlite3_bind_int(upsert, 2, kKindFloat);
            sqlite3_bind_double(upsert, 3, static_cast<double>(entry.value.floatValue().value_or(0.0f)));
        }
        if (!run(upsert)) return false;
    }
    sqlite3_bind_int64(setDigest_.get(), 1, digest());
    return run(setDigest_.get()) && run(commit_.get());
}

std::int64_t SqlitePrefStore::digest() const {
    Checksum sum;
    for (const auto& [key, entry] : values_) {
        sum.addWord(key.size());
        sum.addBytes(key.data(), key.size());
        if (const auto value = entry.value.intValue()) {
            sum.addWord(kKindInt);
            sum.addWord(std::bit_cast<std::uint32_t>(*value));
        } else {
            sum.addWord(kKindFloat);
            sum.addWord(std::bit_cast<std::uint32_t>(entry.value.floatValue().value_or(0.0f)));
        }
    }
    return sum.value();
}

}  // namespace cb
