#include "platform/prefs/SqlitePrefStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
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

bool isLock(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

SqlitePrefStore::SqlitePrefStore(fs::path path) : SqlitePrefStore(std::move(path), Options{}) {}

SqlitePrefStore::SqlitePrefStore(fs::path path, Options options)
    : path_(std::move(path)), options_(std::move(options)) {
    open();
}

SqlitePrefStore::~SqlitePrefStore() {
    commit();
    closeDatabase(false);
}

fs::path SqlitePrefStore::defaultPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && fs::path(dataHome).is_absolute()) return fs::path(dataHome) / "cellblock" / "prefs.sqlite";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "cellblock" / "prefs.sqlite";
    return fs::path("cellblock-prefs.sqlite");  // no home at all: the working folder
}

// ---------------------------------------------------------------------------------------------
// Opening

void SqlitePrefStore::open() {
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);  // failing shows below

    const auto inMemoryOnly = [this](std::string_view what, std::string_view reason) {
        closeDatabase(true);
        values_.clear();
        Log::warning("prefs: the store at \"", path_.string(), "\" ", what, " (", reason,
                     "); progress will not be saved this run");
    };

    if (existsNoFollow(path_)) {
        const auto problem = openExisting();
        if (!problem) return;
        closeDatabase(true);  // keep its journal as it is: it goes aside with the file
        values_.clear();
        if (problem->locked) return inMemoryOnly("is in use by another program", problem->reason);
        std::string error;
        const auto aside = moveAside(error);
        if (!aside) return inMemoryOnly("could not be read nor moved aside", problem->reason + "; " + error);
        movedAsideTo_ = *aside;
        Log::warning("prefs: the store at \"", path_.string(), "\" could not be read (", problem->reason,
                     "); moved it aside to \"", aside->string(), "\" and started a fresh one");
    } else {
        // A journal without its database would be replayed onto the fresh one.
        bool leftovers = false;
        for (const char* suffix : kCompanions) leftovers = leftovers || existsNoFollow(withSuffix(path_, suffix));
        if (leftovers) {
            std::string error;
            const auto aside = moveAside(error);
            if (!aside) return inMemoryOnly("has journal files left without it that could not be moved aside", error);
            Log::warning("prefs: the store at \"", path_.string(), "\" was missing but its journal files were not; "
                         "moved them aside to \"", aside->string(), "\" and started a fresh one");
        }
    }
    if (const auto problem = createFresh()) return inMemoryOnly("could not be created", problem->reason);
    if (const auto problem = openExisting()) return inMemoryOnly("could not be opened after creating it", problem->reason);
}

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::openExisting() {
    std::error_code ec;
    if (fs::is_regular_file(path_, ec) && fs::file_size(path_, ec) == 0 && !ec) {
        // We never leave an empty file behind (a fresh store is made whole before it is put in
        // place), so an empty file is damage, not a new database.
        return Problem{"the file is empty"};
    }
    const auto failure = [this](int rc) {
        return Problem{db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), isLock(rc)};
    };
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE,
                             vfsName(options_.vfs));
    if (rc != SQLITE_OK) return failure(rc);
    // The file may be anything: let no schema it carries run code or write into SQLite's internals.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if ((rc = sqlite3_exec(db_, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(rc);

    // One-row queries: the text of column 0 of each row, gathered.
    const auto query = [this](const char* sql, std::vector<std::string>& rows) {
        sqlite3_stmt* raw = nullptr;
        int result = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
        const Statement statement(raw);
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
        return result == SQLITE_DONE ? SQLITE_OK : result;
    };
    std::vector<std::string> rows;
    if ((rc = query("PRAGMA quick_check", rows)) != SQLITE_OK) return failure(rc);
    if (rows.size() != 1 || rows.front() != "ok")
        return Problem{"integrity check: " + (rows.empty() ? std::string("no answer") : rows.front())};

    rows.clear();
    if ((rc = query("PRAGMA application_id", rows)) != SQLITE_OK) return failure(rc);
    if ((rc = query("PRAGMA user_version", rows)) != SQLITE_OK) return failure(rc);
    if (rows != std::vector<std::string>{std::to_string(kApplicationId), std::to_string(kSchemaVersion)})
        return Problem{"not a Cellblock preference store, or of another version"};
    rows.clear();
    if ((rc = query("SELECT type, name, sql FROM sqlite_schema ORDER BY name", rows)) != SQLITE_OK)
        return failure(rc);
    const std::vector<std::string> expected = {std::string("table|digest|") + kDigestTable,
                                               std::string("table|prefs|") + kPrefsTable};
    if (rows != expected) return Problem{"unexpected schema"};

    if (auto problem = loadValues()) return problem;

    rows.clear();
    if ((rc = query("PRAGMA journal_mode = WAL", rows)) != SQLITE_OK) return failure(rc);
    if (rows != std::vector<std::string>{"wal"}) return Problem{"cannot switch to write-ahead logging"};
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(rc);
    // Readable but never writable (a header from a newer format, a file we may not write): every
    // commit would fail for ever, so it is no better than a damaged one.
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

std::optional<SqlitePrefStore::Problem> SqlitePrefStore::loadValues() {
    values_.clear();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    Statement rowsOf(raw);
    const auto failure = [this](int result) { return Problem{sqlite3_errmsg(db_), isLock(result)}; };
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
            if (static_cast<double>(narrowed) != value) return Problem{"a float value that is not a float under \"" + key + "\""};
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
    // store or a whole empty one, never a half-made file that would read as damage.
    const fs::path fresh = withSuffix(path_, ".new");
    std::error_code ec;
    fs::remove(fresh, ec);  // a side file of an earlier attempt: never held a committed value
    for (const char* suffix : kCompanions) fs::remove(withSuffix(fresh, suffix), ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fresh.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                             vfsName(options_.vfs));
    // Small pages: the whole store is a few hundred bytes, and a commit writes each page it touches.
    const std::string script = std::string("PRAGMA page_size = 1024; PRAGMA synchronous = FULL; BEGIN; PRAGMA application_id = ") +
                               std::to_string(kApplicationId) + "; PRAGMA user_version = " +
                               std::to_string(kSchemaVersion) + "; " + kPrefsTable + "; " + kDigestTable +
                               "; INSERT INTO digest(value) VALUES(" + std::to_string(Checksum().value()) +
                               "); COMMIT; PRAGMA journal_mode = WAL;";
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    std::optional<Problem> problem;
    if (rc != SQLITE_OK) problem = Problem{db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc), isLock(rc)};
    const int closed = sqlite3_close_v2(db);
    if (!problem && closed != SQLITE_OK) problem = Problem{sqlite3_errstr(closed)};
    if (problem) return problem;

    fs::rename(fresh, path_, ec);
    if (ec) return Problem{ec.message()};
    syncDirectory(path_);
    return std::nullopt;
}

std::optional<fs::path> SqlitePrefStore::moveAside(std::string& error) const {
    for (int n = 1; n < 100000; ++n) {
        const fs::path aside = withSuffix(path_, ".damaged-" + std::to_string(n));
        bool taken = existsNoFollow(aside);
        for (const char* suffix : kCompanions) taken = taken || existsNoFollow(withSuffix(aside, suffix));
        if (taken) continue;
        std::error_code ec;
        if (existsNoFollow(path_)) fs::rename(path_, aside, ec);
        for (const char* suffix : kCompanions) {
            if (!ec && existsNoFollow(withSuffix(path_, suffix))) fs::rename(withSuffix(path_, suffix), withSuffix(aside, suffix), ec);
        }
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        syncDirectory(path_);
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
    if (!failing_) {
        failing_ = true;
        Log::warning("prefs: could not save to \"", path_.string(), "\" (", error,
                     "); keeping the changes in memory and trying again at the next frame");
    }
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
