// The SQLite store: persistence, damaged files, failing disks.

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/platform/prefs/FaultyVfs.h"
#include "tests/platform/prefs/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

namespace cb {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, PrefValue>>;
using Bytes = std::string;

Bytes readBytes(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) return {};
    Bytes bytes(size, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a file directly, as another program (or a player with a hex editor) would.
void runSql(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases SQLite's text, and the result is checked
    // after the close, so that a failed statement does not leave the file open.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Order counts, and values are compared by their bits: an ordinary float comparison would call 0
// and -0 equal and miss a lost sign.
bool identical(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || !a[i].second.identicalTo(b[i].second)) return false;
    return true;
}

// What a player has after a while: every key the game writes, a few of them at odd values.
const Entries& progress() {
    static const Entries values = [] {
        Entries result = {{"agree", 1},       {"music", 0.3f},   {"sound", 0.0f},   {"Total_Currency", 1340},
                          {"Mission1", 7},    {"ModeNumber", 1}, {"UnlockMode", 1}, {"MyPlayers", 3},
                          {"PlayerPrice", 3}, {"Buyed", 3}};
        // Odd cars get 1 and even ones 0. The stored zeros matter: getInt gives 0 for a missing
        // key too, but entries() shows the difference.
        for (int n = 1; n <= 7; ++n) result.emplace_back("car" + std::to_string(n), n % 2);
        // Stores are compared with this list position by position, and entries() comes back in key
        // order, so the list has to be sorted the same way: Buyed first, agree after UnlockMode.
        std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return result;
    }();
    return values;
}

// The store is committed and closed here, after which only the store file and its lock are left.
// The file at path then holds the whole state, so a test may copy, cut or edit it without minding
// a journal.
void writeProgress(const fs::path& path) {
    SqlitePrefStore store(path);
    for (const auto& [key, value] : progress()) store.set(key, value);
    store.commit();
}

class SqlitePrefStoreTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    fs::path path = folder / "prefs.sqlite";
};

TEST_F(SqlitePrefStoreTest, ReopeningGivesBackEveryCommittedValueBitForBit) {
    // The ends of both ranges, the smallest denormal, -0 and infinity are where a rounding or a
    // conversion on the way to disk would show. The list is in no order, hence the sorted copy
    // used for the comparison.
    const Entries values = {
        {"int max", INT_MAX},       {"int min", INT_MIN},   {"zero", 0},
        {"minus one", -1},          {"float max", FLT_MAX}, {"float min", FLT_MIN},
        {"denormal", FLT_TRUE_MIN}, {"minus zero", -0.0f},  {"infinity", std::numeric_limits<float>::infinity()},
        {"third", 1.0f / 3.0f},     {"sound", 0.7f}};
    {
        SqlitePrefStore store(path);
        EXPECT_FALSE(store.wasReset());
        EXPECT_TRUE(store.isPersistent());
        for (const auto& [key, value] : values) store.set(key, value);
        store.commit();
    }
    SqlitePrefStore reopened(path);
    EXPECT_FALSE(reopened.wasReset());
    Entries expected = values;
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_TRUE(identical(reopened.entries(), expected));
    EXPECT_EQ(reopened.getFloat("sound", 1.0f), 0.7f);
    // Asking for an int under a key that holds a float gives the fallback, here 4, and not a
    // converted 0.
    EXPECT_EQ(reopened.getInt("sound", 4), 4);  // types survive too
}

TEST_F(SqlitePrefStoreTest, ChangesAfterTheLastCommitAreSavedWhenTheStoreCloses) {
    {
        SqlitePrefStore store(path);
        store.setInt("Total_Currency", 100);
        store.commit();
        store.setInt("Total_Currency", 120);
        store.setInt("agree", 1);
    }
    SqlitePrefStore reopened(path);
    EXPECT_EQ(reopened.getInt("Total_Currency"), 120);
    EXPECT_EQ(reopened.getInt("agree"), 1);
}

TEST_F(SqlitePrefStoreTest, ClearIsSavedLikeAnyWrite) {
    writeProgress(path);
    {
        SqlitePrefStore store(path);
        store.clear();
        store.setInt("agree", 1);
        store.commit();
    }
    SqlitePrefStore reopened(path);
    EXPECT_TRUE(identical(reopened.entries(), Entries{{"agree", 1}}));
}

TEST_F(SqlitePrefStoreTest, RewritingTheSameValueChangesNothing) {
    // The faulty VFS passes writes through until a fault is set, so the first commit lands and
    // later writes can be counted as refused.
    SqlitePrefStore store(path, {test::FaultyVfs::name()});
    store.setFloat("music", 0.5f);
    store.commit();
    store.setFloat("music", 0.5f);
    EXPECT_FALSE(store.hasUnsavedChanges());
    store.setFloat("music", -0.0f);
    store.setFloat("music", 0.0f);  // 0 and -0 are different bits, so this is a change
    EXPECT_TRUE(store.hasUnsavedChanges());
    // A commit with nothing to write touches no file: a disk that refuses everything goes unnoticed.
    store.commit();
    test::FaultyVfs::failFrom(test::StorageFault::DiskFull);
    LogCapture capture;
    store.commit();
    store.setFloat("music", 0.0f);
    store.commit();
    EXPECT_EQ(test::FaultyVfs::refused(), 0u);
    EXPECT_FALSE(store.isFailing());
    // The fault is shared state, outside the store and the fixture, and this fixture has no
    // TearDown that lifts it. Without this call later tests that use the same VFS would still meet
    // a full disk.
    test::FaultyVfs::heal();
}

TEST_F(SqlitePrefStoreTest, MakesMissingFoldersAndLeavesOnlyTheStoreBehind) {
    const fs::path nested = folder / "a" / "b" / "prefs.sqlite";
    {
        SqlitePrefStore store(nested);
        store.setInt("agree", 1);
    }
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(nested.parent_path()))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.sqlite", "prefs.sqlite.lock"}));  // the lock belongs to it
    EXPECT_EQ(SqlitePrefStore(nested).getInt("agree"), 1);
}

TEST(SqlitePrefStorePath, FollowsTheXdgDataFolder) {
    struct Case {
        const char* dataHome;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_DATA_HOME counts as unset, and the path is then built from HOME.
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/cellblock/prefs.sqlite"},
        {nullptr, "/home/p", "/home/p/.local/share/cellblock/prefs.sqlite"},
        {"", "/home/p", "/home/p/.local/share/cellblock/prefs.sqlite"},
        {"relative/data", "/home/p", "/home/p/.local/share/cellblock/prefs.sqlite"},
    };
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // Copied into a string because the pointer from getenv may no longer hold after setenv
        // changes the variable. nullopt keeps an unset variable apart from an empty one.
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto savedDataHome = saved("XDG_DATA_HOME");
    const auto savedHome = saved("HOME");
    const auto put = [](const char* name, const char* value) {
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    };
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.dataHome);
        put("HOME", c.home);
        EXPECT_EQ(SqlitePrefStore::defaultPath(), fs::path(c.expected)) << (c.dataHome ? c.dataHome : "(unset)");
    }
    // The environment belongs to the whole process, so later tests would otherwise look for their
    // home in /home/p.
    put("XDG_DATA_HOME", savedDataHome ? savedDataHome->c_str() : nullptr);
    put("HOME", savedHome ? savedHome->c_str() : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Damaged stores

// From the file's header: two bytes, big-endian, at offset 16.
std::size_t pageSize(const fs::path& path) {
    const Bytes header = readBytes(path).substr(0, 18);
    // Bytes 0x10 0x00 give 16 * 256 + 0 = 4096. They are widened as unsigned char, because a plain
    // char may be negative from 0x80 on. A file too short to hold the field gives 0.
    return header.size() < 18 ? 0
                              : static_cast<std::size_t>(static_cast<unsigned char>(header[16])) * 256u +
                                    static_cast<unsigned char>(header[17]);
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;  // turns a good store with progress() into this
};

// Three kinds of harm lead to one result: files SQLite cannot read as a whole database, sound
// databases that are not this store, and stores whose rows were changed behind the store's back.
const Damage kDamages[] = {
    {"garbage",
     [](const fs::path& p) {
         std::mt19937 random(7);
         Bytes bytes(5000, '\0');
         for (char& b : bytes) b = static_cast<char>(random());
         writeBytes(p, bytes);
     }},
    {"a text file", [](const fs::path& p) { writeBytes(p, "music=1\nsound=1\n"); }},
    {"zero length", [](const fs::path& p) { writeBytes(p, ""); }},
    {"the header only", [](const fs::path& p) { writeBytes(p, readBytes(p).substr(0, 100)); }},
    {"the first page only", [](const fs::path& p) { writeBytes(p, readBytes(p).substr(0, pageSize(p))); }},
    {"its last pages swapped",
     [](const fs::path& p) {
         const Bytes bytes = readBytes(p);
         // With pages of 4096 in a file of 12288 bytes, last is 8192 and before is 4096: the first
         // page stays and the other two change places. With two pages before would be 0 and the
         // header would move, which the test rules out by asking for three.
         const std::size_t page = pageSize(p), last = bytes.size() - page, before = last - page;
         writeBytes(p, bytes.substr(0, before) + bytes.substr(last, page) + bytes.substr(before, page));
     }},
    {"another program's database",
     [](const fs::path& p) {
         // Removed first, or the SQL would add a table to the game's own store, which is a
         // different case below.
         fs::remove(p);
         runSql(p, "CREATE TABLE users(name TEXT, score INTEGER); INSERT INTO users VALUES('x', 1);");
     }},
    {"an empty database",
     [](const fs::path& p) {
         fs::remove(p);
         runSql(p, "PRAGMA user_version = 0; VACUUM;");
     }},
    {"a table of another shape",
     [](const fs::path& p) { runSql(p, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT PRIMARY KEY, value);"); }},
    {"an extra table", [](const fs::path& p) { runSql(p, "CREATE TABLE cheats(x);"); }},
    {"another version", [](const fs::path& p) { runSql(p, "PRAGMA user_version = 2;"); }},
    {"a value edited by hand",
     [](const fs::path& p) { runSql(p, "UPDATE prefs SET value = 999999 WHERE key = 'Total_Currency';"); }},
    {"a row deleted by hand", [](const fs::path& p) { runSql(p, "DELETE FROM prefs WHERE key = 'car3';"); }},
    {"a value of the wrong type",
     [](const fs::path& p) { runSql(p, "UPDATE prefs SET value = 'lots' WHERE key = 'Total_Currency';"); }},
};

class DamagedStore : public SqlitePrefStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStore, IsMovedAsideAndKeptAndAFreshStoreWorks) {
    writeProgress(path);
    ASSERT_GE(readBytes(path).size(), 3 * pageSize(path)) << "the cases assume three pages or more";
    GetParam().apply(path);
    const Bytes damaged = readBytes(path);
    const fs::path aside = folder / "prefs.sqlite.damaged-1";

    LogCapture capture;
    {
        SqlitePrefStore store(path);
        EXPECT_TRUE(store.wasReset());
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.movedAsideTo(), aside);
        EXPECT_TRUE(store.entries().empty());
        EXPECT_EQ(store.getInt("agree"), 0);  // so the consent screen shows again
        store.setInt("agree", 1);
        store.commit();
    }
    ASSERT_EQ(capture.lines().size(), 1u);
    const LogLine& line = capture.lines().front();
    EXPECT_EQ(line.level, LogLevel::Warning);
    EXPECT_NE(line.text.find("\"" + path.string() + "\" could not be read"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("moved it aside to \"" + aside.string() + "\""), std::string::npos) << line.text;
    EXPECT_EQ(readBytes(aside), damaged) << "the damaged store is kept as it was";

    SqlitePrefStore reopened(path);
    EXPECT_FALSE(reopened.wasReset());
    EXPECT_TRUE(identical(reopened.entries(), Entries{{"agree", 1}}));
}

std::string damageName(const ::testing::TestParamInfo<Damage>& param) {
    std::string name;
    for (const char* c = param.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStore, ::testing::ValuesIn(kDamages), damageName);

// Opens a damaged copy; the store must either read back every value exactly or move the file
// aside (kept byte for byte) and start fresh. Never a store that silently differs.
struct Outcome {
    bool reset = false;
    std::string failure;  // empty when the contract held
};

Outcome openDamaged(const fs::path& path, const Bytes& bytes) {
    std::error_code ec;
    // Empties the whole folder, so path must be in a folder with nothing else of value. It clears
    // the store, its lock and journals and the files moved aside before, which would otherwise
    // pile up over thousands of calls.
    for (const auto& item : fs::directory_iterator(path.parent_path())) fs::remove_all(item.path(), ec);
    writeBytes(path, bytes);
    LogCapture capture;
    Outcome outcome;
    {
        SqlitePrefStore store(path);
        outcome.reset = store.wasReset();
        if (store.wasReset()) {
            if (readBytes(store.movedAsideTo()) != bytes) outcome.failure = "the moved file differs";
            else if (!capture.contains("moved it aside")) outcome.failure = "no log line";
            else if (!store.entries().empty()) outcome.failure = "the fresh store is not empty";
        } else if (!identical(store.entries(), progress())) {
            // Damage that goes unnoticed is fine just as long as the values are still those of
            // progress(); the bytes passed in therefore have to come from a store written by
            // writeProgress.
            outcome.failure = "opened with other values";
        }
        store.setInt("after", 1);
    }
    // Skipped after an earlier failure, so the first reason is the one reported. The value was
    // saved by the close alone, and this second open shows that the store can be read again.
    if (outcome.failure.empty() && SqlitePrefStore(path).getInt("after") != 1)
        outcome.failure = "the store did not work after";
    return outcome;
}

// Thousands of stores each: kept in memory where the system allows.
class DamageSweep : public ::testing::Test {
protected:
    test::TempFolder folder{test::TempFolder::fastBase()};
    fs::path path = folder / "prefs.sqlite";
};

TEST_F(DamageSweep, AStoreCutShortAtAnyLengthIsMovedAside) {
    writeProgress(path);
    const Bytes good = readBytes(path);
    // Runs from 0 to one byte short of the full file. Unlike a flipped byte, a cut has to be
    // noticed at every length.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Outcome outcome = openDamaged(path, good.substr(0, length));
        EXPECT_TRUE(outcome.failure.empty()) << "cut at " << length << ": " << outcome.failure;
        EXPECT_TRUE(outcome.reset) << "cut at " << length << " was not noticed";
        if (!outcome.failure.empty() || !outcome.reset) break;  // one report, not thousands
    }
}

TEST_F(DamageSweep, AStoreWithAByteFlippedIsMovedAsideOrReadsBackExactly) {
    writeProgress(path);
    const Bytes good = readBytes(path);
    std::size_t noticed = 0;
    for (std::size_t offset = 0; offset < good.size(); ++offset) {
        Bytes bytes = good;
        // Inverting all eight bits changes the byte whatever it was: 0x00 becomes 0xff and 0x41
        // becomes 0xbe.
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0xff);
        const Outcome outcome = openDamaged(path, bytes);
        ASSERT_TRUE(outcome.failure.empty()) << "byte " << offset << ": " << outcome.failure;
        // Both endings are allowed by the contract, so resets are counted here and the test asks
        // only that some flips were seen; a sweep without a single reset would prove nothing.
        noticed += outcome.reset ? 1 : 0;
    }
    // Most of the file is free space that nothing reads; every byte that matters is noticed.
    EXPECT_GT(noticed, 0u);
    RecordProperty("flips_noticed", static_cast<int>(noticed));
}

TEST_F(SqlitePrefStoreTest, EachDamagedStoreGetsItsOwnNameAndAllAreKept) {
    LogCapture capture;
    for (int round = 1; round <= 3; ++round) {
        writeBytes(path, "not a database " + std::to_string(round));
        // Closed at the end of the round, so the next writeBytes overwrites the fresh store. In
        // round 2 the name ending in damaged-1 is taken, and the number moves on to 2.
        SqlitePrefStore store(path);
        EXPECT_EQ(store.movedAsideTo(), folder / ("prefs.sqlite.damaged-" + std::to_string(round)));
    }
    for (int round = 1; round <= 3; ++round)
        EXPECT_EQ(readBytes(folder / ("prefs.sqlite.damaged-" + std::to_string(round))),
                  "not a database " + std::to_string(round));
}

TEST_F(SqlitePrefStoreTest, AJournalLeftWithoutItsStoreIsMovedAsideNotReplayed) {
    writeBytes(folder / "prefs.sqlite-wal", "a journal of some other database");
    LogCapture capture;
    {
        SqlitePrefStore store(path);
        EXPECT_TRUE(capture.contains("moved them aside to \"" + (folder / "prefs.sqlite.damaged-1").string() + "\""));
        store.setInt("agree", 1);
    }
    // The number goes before the -wal ending because SQLite finds a journal by adding that ending
    // to the database's name.
    EXPECT_EQ(readBytes(folder / "prefs.sqlite.damaged-1-wal"), "a journal of some other database");
    EXPECT_EQ(SqlitePrefStore(path).getInt("agree"), 1);
}

TEST_F(SqlitePrefStoreTest, APlaceWhereNoFileCanBeMadeRunsInMemoryAndSaysSo) {
    writeBytes(folder / "file", "a file, not a folder");
    // A path below a regular file cannot be created by any user, so the case works for root too,
    // whom permission bits would not stop.
    const fs::path impossible = folder / "file" / "prefs.sqlite";
    LogCapture capture;
    SqlitePrefStore store(impossible);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(capture.contains("progress will not be saved this run"));
    store.setInt("agree", 1);
    store.commit();
    EXPECT_EQ(store.getInt("agree"), 1);
    // A commit in memory clears nothing: the change never reached a disk and stays marked as
    // unsaved.
    EXPECT_TRUE(store.hasUnsavedChanges());
}

// ---------------------------------------------------------------------------------------------
// Failing disks

struct FaultCase {
    test::StorageFault fault;
    std::size_t after;  // writes (or syncs) that still succeed
};

// A real-time clock that moves only when the test says, for the pauses between retries.
struct TestClock {
    SqlitePrefStore::Clock::time_point now{};
    void advance(std::chrono::milliseconds step) { now += step; }
    SqlitePrefStore::Options options() {
        // The clock function holds a pointer to this TestClock, so the object must outlive the
        // store and stay where it is. The tests declare it before the store or keep it in the
        // fixture.
        return {.vfs = test::FaultyVfs::name(), .clock = [this] { return now; }};
    }
};

class FailingDisk : public SqlitePrefStoreTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // Runs even when an assertion ends the test early, so a fault does not spread to the tests
    // after it.
    void TearDown() override { test::FaultyVfs::heal(); }
    TestClock clock;
};

TEST_P(FailingDisk, TheGameGoesOnAndNothingCommittedIsLost) {
    SqlitePrefStore store(path, clock.options());
    for (const auto& [key, value] : progress()) store.set(key, value);
    store.commit();
    ASSERT_FALSE(store.hasUnsavedChanges());

    LogCapture capture;
    test::FaultyVfs::failFrom(GetParam().fault, GetParam().after);
    store.setInt("Total_Currency", 1440);
    store.setFloat("music", 0.9f);
    store.commit();
    // Guards the cases with a count above 0: if a commit made no more writes than are let through,
    // it would succeed and the test would check nothing.
    ASSERT_GT(test::FaultyVfs::refused(), 0u) << "the fault was never reached";
    EXPECT_TRUE(store.isFailing());
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.getInt("Total_Currency"), 1440);  // reads go on from memory

    // More frames, more writes, more failed commits: one warning for the whole stretch.
    for (int frame = 0; frame < 5; ++frame) {
        store.setInt("Mission1", 8 + frame);
        clock.advance(std::chrono::seconds(5));  // past any pause: each commit is tried
        store.commit();
    }
    EXPECT_EQ(capture.count("could not save to \"" + path.string() + "\""), 1u);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines().front().level, LogLevel::Warning);
    {
        // The failing store is still open, so this one is a second opener that reads the last
        // commit, through the ordinary VFS. It adds an in-use warning of its own to the capture,
        // so the counts of lines have to come before it.
        SqlitePrefStore onDisk(path);  // what a restart now would find: the last commit, whole
        EXPECT_FALSE(onDisk.wasReset());
        EXPECT_TRUE(identical(onDisk.entries(), progress()));
    }

    test::FaultyVfs::heal();
    clock.advance(std::chrono::seconds(5));
    store.commit();
    EXPECT_FALSE(store.isFailing());
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_TRUE(capture.contains("saved to \"" + path.string() + "\" again"));
    SqlitePrefStore reopened(path);
    EXPECT_EQ(reopened.getInt("Total_Currency"), 1440);
    EXPECT_EQ(reopened.getFloat("music"), 0.9f);
    EXPECT_EQ(reopened.getInt("Mission1"), 12);
    EXPECT_EQ(reopened.entries().size(), progress().size());
}

const FaultCase kFaults[] = {{test::StorageFault::DiskFull, 0},   {test::StorageFault::DiskFull, 1},
                             {test::StorageFault::DiskFull, 2},   {test::StorageFault::WriteError, 0},
                             {test::StorageFault::WriteError, 1}, {test::StorageFault::SyncError, 0}};

std::string faultName(const ::testing::TestParamInfo<FaultCase>& param) {
    // Indexed by the enumerator's value, so the order has to follow the enum and a new fault needs
    // a name here. DiskFull with 1 gives DiskFull_after_1.
    const char* kinds[] = {"DiskFull", "WriteError", "SyncError"};
    return std::string(kinds[static_cast<int>(param.param.fault)]) + "_after_" + std::to_string(param.param.after);
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingDisk, ::testing::ValuesIn(kFaults), faultName);

TEST_F(SqlitePrefStoreTest, WhileTheDiskIsFullCommitsArePausedLongerEachTimeAndKeepThePendingValues) {
    TestClock clock;
    SqlitePrefStore store(path, clock.options());
    store.setInt("agree", 1);
    store.commit();
    LogCapture capture;
    test::FaultyVfs::failFrom(test::StorageFault::DiskFull);

    // Frames of 10 ms for 30 s, a write in every one: note when a commit really reaches the disk.
    std::vector<long> tries;
    std::size_t refused = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        store.setInt("Total_Currency", frame);
        store.commit();
        // A commit put off by a pause never reaches the VFS and leaves the count alone; a rise
        // marks a real try.
        if (test::FaultyVfs::refused() != refused) {
            refused = test::FaultyVfs::refused();
            tries.push_back(frame * 10);
        }
        clock.advance(std::chrono::milliseconds(10));
    }
    // The pauses are 100, 200, 400, 800, 1600 and 3200 ms, then 4000 each, and the times are their
    // running sum: 0 + 100 = 100, + 200 = 300, + 400 = 700. After 26300 the next try would fall at
    // 30300, past the last frame at 29990.
    EXPECT_EQ(tries, (std::vector<long>{0, 100, 300, 700, 1500, 3100, 6300, 10300, 14300, 18300, 22300, 26300}))
        << "pauses of 0.1 s doubling to 4 s";
    EXPECT_EQ(capture.count("could not save"), 1u);
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.getInt("Total_Currency"), 2999);

    // Room again: the next try saves everything pending, and a later failure starts with a short pause.
    test::FaultyVfs::heal();
    // The pause begun at 26300 still runs, so the loop steps the clock from 30000 until the try at
    // 30300 succeeds.
    while (store.isFailing()) {
        store.commit();
        clock.advance(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_EQ(SqlitePrefStore(path).getInt("Total_Currency"), 2999);
    test::FaultyVfs::failFrom(test::StorageFault::DiskFull);
    store.setInt("Total_Currency", 1);
    store.commit();
    clock.advance(std::chrono::milliseconds(100));
    // Counted after the step of 100 ms and before the commit. Had the pause stayed at 4 s, this
    // commit would be put off and the number would not grow.
    const std::size_t before = test::FaultyVfs::refused();
    store.commit();
    EXPECT_GT(test::FaultyVfs::refused(), before);
    // Lifted before the store closes, so the pending 1 can be saved and no later test inherits the
    // fault.
    test::FaultyVfs::heal();
}

TEST_F(SqlitePrefStoreTest, AStoreClosedWhileTheDiskIsFullKeepsWhatWasCommitted) {
    LogCapture capture;
    {
        SqlitePrefStore store(path, {test::FaultyVfs::name()});
        for (const auto& [key, value] : progress()) store.set(key, value);
        store.commit();
        test::FaultyVfs::failFrom(test::StorageFault::DiskFull);
        // Neither change is committed; the destructor tries to save them and is refused, which is
        // where the warning checked below comes from. The file must keep the 1340 and the other
        // values of the last commit.
        store.setInt("Total_Currency", 0);
        store.clear();
    }
    EXPECT_TRUE(capture.contains("could not save"));
    test::FaultyVfs::heal();
    SqlitePrefStore reopened(path);
    EXPECT_FALSE(reopened.wasReset());
    EXPECT_TRUE(identical(reopened.entries(), progress()));
}

}  // namespace
}  // namespace cb
