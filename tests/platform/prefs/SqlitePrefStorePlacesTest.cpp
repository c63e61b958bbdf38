// What the store's path may name: things that are not a store are refused untouched, a link leads
// to the store it names, and a store that cannot be written is used read-only, never moved aside.

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/platform/prefs/ChildProcess.h"
#include "tests/platform/prefs/FaultyVfs.h"
#include "tests/platform/prefs/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace cb {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, PrefValue>>;

// A file that cannot be opened reads as "", the same as an empty one.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next step opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Kept in byte order of the keys ('M', 'T', 'a', 'm'), because the tests compare this list with
// entries() element by element.
const Entries kProgress = {{"Mission1", 7}, {"Total_Currency", 1340}, {"agree", 1}, {"music", 0.3f}};

// There is no commit() here: callers rely on the store saving its pending values when it is
// destroyed at the end of the function.
void writeProgress(const fs::path& path) {
    SqlitePrefStore store(path);
    for (const auto& [key, value] : kProgress) store.set(key, value);
}

// Every name under the folder with its kind, size and bytes: what "touching nothing" keeps.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    // Sorted by relative path, so two snapshots compare equal whatever order the folder is listed
    // in.
    std::map<std::string, std::string> items;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Looks at the link itself, so a link is recorded as a link, even one that leads nowhere.
        const auto status = item.symlink_status();
        std::string what = std::to_string(static_cast<int>(status.type()));
        // Contents are read for regular files alone; opening a fifo that has no writer would block
        // the test.
        if (fs::is_regular_file(status)) what += ":" + readBytes(item.path());
        if (fs::is_symlink(status)) what += ":" + fs::read_symlink(item.path()).string();
        items[fs::relative(item.path(), folder).string()] = what;
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// Refused places

struct Place {
    // Also becomes the test's name through placeName, so two places must still differ once their
    // punctuation is replaced.
    const char* name;
    // Handed to the store as chosenPath. The cases that turn on a file's contents set it, since an
    // unreadable store at the default place is moved aside instead, as the link test below shows.
    bool chosen;  // given by the player rather than the data folder's own
    // Makes the thing at `path`; false when this system cannot (the case is then skipped).
    std::function<bool(const fs::path& path)> make;
    const char* why;  // part of the refusal
};

const Place kRefused[] = {
    {"a folder", true,
     [](const fs::path& p) {
         fs::create_directory(p);
         // Gives the snapshot something to miss if the folder were emptied or replaced.
         writeBytes(p / "letter.txt", "the player's own file");
         return true;
     },
     "it is a folder"},
    {"a folder where the store is expected", false, [](const fs::path& p) { return fs::create_directory(p); },
     "it is a folder"},
    {"a fifo", true, [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "it is a fifo"},
    {"a device", true,
     [](const fs::path& p) {
         // As root, a null device of our own (a mistake here must never move the system's); as
         // anyone else, a link to the system's, which a mistake could not move anyway.
         if (::geteuid() == 0) return ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
         // The snapshot then holds the link and its target, so replacing the link would show.
         fs::create_symlink("/dev/null", p);
         return true;
     },
     "it is a device"},
    {"a link to a folder", true,
     [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "Docs");
         // A relative target is resolved from the link's own folder, so this leads to the Docs
         // folder made just above.
         fs::create_symlink("Docs", p);
         return true;
     },
     "it is a folder"},
    {"a link to nothing", false,
     [](const fs::path& p) {
         fs::create_symlink("gone.sqlite", p);
         return true;
     },
     "a link to nothing"},
    {"a text file at a chosen path", true,
     [](const fs::path& p) {
         writeBytes(p, "shopping: bread, milk\n");
         return true;
     },
     "not an SQLite database"},
    {"an empty file at a chosen path", true,
     [](const fs::path& p) {
         // SQLite itself takes a file of zero bytes for a new, empty database, so the refusal has
         // to come from the store's own check.
         writeBytes(p, "");
         return true;
     },
     "an empty file"},
    {"another program's database at a chosen path", true,
     [](const fs::path& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         const int rc = sqlite3_exec(db, "CREATE TABLE visits(url TEXT); INSERT INTO visits VALUES('x');", nullptr,
                                     nullptr, nullptr);
         // Closed before the test takes its snapshot, so that closing cannot change the folder
         // afterwards.
         sqlite3_close(db);
         return rc == SQLITE_OK;
     },
     "another program's SQLite database"},
};

class RefusedPlace : public ::testing::TestWithParam<Place> {
protected:
    // Declared before `path`, which is built from it; each case gets a folder of its own.
    test::TempFolder folder;
    fs::path path = folder / "prefs.sqlite";
};

// Makes the place, records the folder, lets a store open, write and close there, then compares the
// folder with the record. A refused store must still serve its values from memory.
TEST_P(RefusedPlace, IsRefusedWithItsReasonAndNothingIsTouched) {
    const Place& place = GetParam();
    if (!place.make(path)) GTEST_SKIP() << "this system cannot make " << place.name;
    const auto before = snapshot(folder.path());

    // Outlives the store below, so a line logged while the store closes would be caught as well.
    LogCapture capture;
    {
        SqlitePrefStore store(path, {.chosenPath = place.chosen});
        EXPECT_FALSE(store.isPersistent());
        EXPECT_FALSE(store.wasReset());
        // The refusal quotes the path as it was given, which for a link is the link and not its
        // target.
        EXPECT_NE(store.refusal().find("\"" + path.string() + "\" is refused"), std::string::npos) << store.refusal();
        EXPECT_NE(store.refusal().find(place.why), std::string::npos) << store.refusal();
        store.setInt("agree", 1);  // the run goes on in memory
        store.commit();
        EXPECT_EQ(store.getInt("agree"), 1);
    }
    // Compared after the store is gone, so a write made on closing would show too.
    EXPECT_EQ(snapshot(folder.path()), before) << "nothing may be renamed, replaced or added";
    // The message is built only when the check fails, which is when there is a first line to
    // quote.
    EXPECT_TRUE(capture.lines().empty()) << "the refusal is the caller's to report: " << capture.lines().front().text;
}

// Googletest accepts letters, digits and underscores in these names: "a fifo" becomes "a_fifo".
// The cast is needed because isalnum is undefined for negative char values.
std::string placeName(const ::testing::TestParamInfo<Place>& param) {
    std::string name;
    for (const char* c = param.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedPlace, ::testing::ValuesIn(kRefused), placeName);

// The counterpart of the refused places: a file that is recognisably the game's own store is
// recovered even at a chosen path, by moving it aside and starting afresh.
TEST(SqlitePrefStorePlace, AChosenPathHoldingADamagedStoreOfTheGameIsStillMovedAside) {
    test::TempFolder folder;
    const fs::path path = folder / "mine.sqlite";
    writeProgress(path);
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // Changes 1340 to 99999 with plain SQL. The file stays a well-formed database, so the
        // store has to notice the altered value by itself.
        sqlite3_exec(db, "UPDATE prefs SET value = 99999 WHERE key = 'Total_Currency'", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    LogCapture capture;
    SqlitePrefStore store(path, {.chosenPath = true});
    EXPECT_TRUE(store.refusal().empty());
    EXPECT_TRUE(store.wasReset());
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(fs::exists(folder / "mine.sqlite.damaged-1"));
}

// First checks reading and writing through the link, then recovery from damage through it; after
// each part the link must still be a link.
TEST(SqlitePrefStorePlace, ALinkLeadsToTheStoreItNamesAndStays) {
    test::TempFolder folder;
    fs::create_directory(folder / "disk");
    const fs::path real = folder / "disk" / "prefs.sqlite";
    const fs::path link = folder / "prefs.sqlite";
    writeProgress(real);
    fs::create_symlink(real, link);
    {
        SqlitePrefStore store(link, {.chosenPath = true});
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.getInt("Mission1"), 7);
        store.setInt("Mission1", 8);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // Reads the target directly to show that the write went through the link. This temporary store
    // closes with the statement, before the file is overwritten below.
    EXPECT_EQ(SqlitePrefStore(real).getInt("Mission1"), 8);

    // A damaged store behind the link is moved aside beside itself; the link then leads to the fresh one.
    writeBytes(real, "SQLite format 3");
    {
        LogCapture capture;
        // The file now holds the first 15 bytes of SQLite's 16-byte header string and nothing
        // more. Without chosenPath that counts as damage to be moved aside, not as a foreign file
        // to refuse.
        SqlitePrefStore store(link);
        EXPECT_TRUE(store.wasReset());
        // The moved file lands next to the real store in "disk", not next to the link.
        EXPECT_EQ(store.movedAsideTo(), folder / "disk" / "prefs.sqlite.damaged-1");
        store.setInt("agree", 1);
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(readBytes(folder / "disk" / "prefs.sqlite.damaged-1"), "SQLite format 3");
    EXPECT_EQ(SqlitePrefStore(real).getInt("agree"), 1);
}

// ---------------------------------------------------------------------------------------------
// Read-only stores

struct ReadOnly {
    const char* name;
    fs::perms file, folder;
};

const fs::perms kAll = fs::perms::all;
// The execute bits matter for the folder, which cannot be entered without them; the same set is
// used for the file.
const fs::perms kReadable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// A writable file in a read-only folder belongs here too, since SQLite cannot create its
// write-ahead log beside it.
const ReadOnly kReadOnly[] = {
    {"a read-only file", kReadable, kAll},
    {"a read-only folder", kAll, kReadable},
    {"both", kReadable, kReadable},
};

class ReadOnlyStore : public ::testing::TestWithParam<ReadOnly> {
protected:
    test::TempFolder base;
    fs::path folder = base / "data";
    fs::path path = folder / "prefs.sqlite";
    // Runs before the fixture's members are destroyed, so the permissions are back when `base`
    // removes its folder. The error code overload keeps a missing folder from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, kAll, ec);  // so that the folder can be removed
    }
};

// The parent writes a healthy store and then takes the permissions away; the child opens it as a
// user they bind, and the parent checks that the folder is unchanged.
TEST_P(ReadOnlyStore, IsReadAndUsedInMemoryWithAWarningAndNeverMovedAside) {
    fs::create_directory(folder);
    writeProgress(path);
    const std::string bytes = readBytes(path);
    fs::permissions(base.path(), kAll);  // the child may be another user: let it reach the folder
    fs::permissions(path, GetParam().file);
    fs::permissions(folder, GetParam().folder);
    const auto before = snapshot(folder);

    // A googletest check failing in the child would not reach the parent's results, so the body
    // returns the first failure as text.
    const std::string failure = test::inChild(
        [&]() -> std::string {
            LogCapture capture;
            {
                SqlitePrefStore store(path);
                if (!store.isReadOnly() || store.isPersistent() || store.wasReset()) return "not opened read-only";
                if (store.entries() != kProgress) return "the values were not read";
                if (capture.lines().size() != 1) return "expected one warning";
                const std::string& line = capture.lines().front().text;
                if (line.find("\"" + path.string() + "\" can be read but not written") == std::string::npos ||
                    line.find("changes will not be saved this run") == std::string::npos)
                    return "the warning does not say so: " + line;
                store.setInt("Mission1", 8);  // plays on in memory
                store.commit();
                if (store.getInt("Mission1") != 8) return "a write was not kept in memory";
            }
            // Counted again once the store has closed: neither the commit nor the closing may add
            // a second line.
            return capture.lines().size() == 1 ? "" : "more lines: " + capture.lines().back().text;
        },
        test::Privilege::Dropped);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(snapshot(folder), before) << "nothing moved aside, nothing made beside it";
}

// The same mapping as placeName, for this parameter type: "a read-only file" becomes
// "a_read_only_file".
std::string readOnlyName(const ::testing::TestParamInfo<ReadOnly>& param) {
    std::string name;
    for (const char* c = param.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadOnlyStore, ::testing::ValuesIn(kReadOnly), readOnlyName);

// ---------------------------------------------------------------------------------------------
// A full disk

// A healthy store opened where nothing more can be written (here a process that may not grow any
// file, which the kernel enforces for every user as it does a full disk: SQLite cannot make its
// shared-memory index) is no damage: its values are used read-only for the run, with a warning,
// and it is never moved aside; once space returns it opens as before.
TEST(SqlitePrefStoreFullDisk, AHealthyStoreIsUsedReadOnlyAndNeverMovedAside) {
    test::TempFolder base;
    const fs::path folder = base / "data";
    const fs::path path = folder / "prefs.sqlite";
    fs::create_directory(folder);
    writeProgress(path);
    const std::string bytes = readBytes(path);

    // The limit and the ignored signal belong to the child and end with it, so the parent can
    // still write afterwards. Privileges need no dropping, as the limit binds root as well.
    const std::string failure = test::inChild([&]() -> std::string {
        // Writing past the limit raises this signal, which ends the process by default. Once it is
        // ignored, the write fails with an error that SQLite can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Zero as both the soft and the hard limit. It applies to files and not to pipes, so the
        // child can still send its report.
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return "no limit on the file size";
        LogCapture capture;
        {
            SqlitePrefStore store(path);
            // Checked first, so that a wrong reset is reported with the place the store went to.
            if (store.wasReset()) return "moved aside to " + store.movedAsideTo().string();
            if (!store.isReadOnly() || store.isPersistent()) return "not opened read-only";
            if (store.entries() != kProgress) return "the values were not read";
            if (capture.lines().size() != 1)
                return "expected one warning, got " + std::to_string(capture.lines().size());
            const std::string& line = capture.lines().front().text;
            if (line.find("\"" + path.string() + "\" can be read but not written") == std::string::npos ||
                line.find("using its values read-only, changes will not be saved this run") == std::string::npos)
                return "the warning does not say so: " + line;
            store.setInt("Mission1", 8);  // plays on in memory
            store.commit();
            if (store.getInt("Mission1") != 8) return "a write was not kept in memory";
        }
        return "";
    });
    EXPECT_EQ(failure, "");
    // Compared with a plain == so that a failure does not print the whole binary file.
    EXPECT_TRUE(readBytes(path) == bytes) << "the store's file changed";
    // Just the names are checked: side files may have been left here, but nothing moved aside.
    for (const auto& [name, what] : snapshot(folder))
        EXPECT_EQ(name.find("damaged"), std::string::npos) << name << " was moved aside";

    LogCapture capture;
    // Opened in the parent, which was never limited, and so stands for the time when space has
    // returned.
    SqlitePrefStore again(path);
    EXPECT_FALSE(again.isReadOnly());
    EXPECT_FALSE(again.wasReset());
    EXPECT_EQ(again.entries(), kProgress);
    again.setInt("Mission1", 8);
    // Sends a real change to the file, so that isFailing() below speaks of a commit that had
    // something to write.
    again.commit();
    EXPECT_FALSE(again.isFailing());
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
}

// The same for an error on the files SQLite keeps beside the store, each in its own way.
TEST(SqlitePrefStoreFullDisk, AnErrorOnTheFilesBesideAHealthyStoreIsNoDamage) {
    // One fault stops the opening of the write-ahead log, the other the mapping of the
    // shared-memory index; the store must treat both alike.
    for (const auto fault : {test::StorageFault::NoJournal, test::StorageFault::NoSharedMemory}) {
        test::TempFolder base;
        const fs::path path = base / "prefs.sqlite";
        writeProgress(path);
        const std::string bytes = readBytes(path);
        LogCapture capture;
        // Armed before the store opens and with no allowance, so the first matching call is
        // already refused.
        test::FaultyVfs::failFrom(fault);
        {
            SqlitePrefStore store(path, {test::FaultyVfs::name()});
            // Without this the checks could pass or fail for another cause; the count shows that
            // the store really ran into the fault.
            EXPECT_GT(test::FaultyVfs::refused(), 0u) << "the fault was never reached";
            EXPECT_FALSE(store.wasReset());
            EXPECT_TRUE(store.isReadOnly());
            EXPECT_EQ(store.entries(), kProgress);
            // Stops the test if there is no line, because front() below needs one.
            ASSERT_EQ(capture.lines().size(), 1u);
            EXPECT_NE(capture.lines().front().text.find("can be read but not written"), std::string::npos)
                << capture.lines().front().text;
        }
        // The plan is shared by the whole process: healing also sets the count back to 0, so the
        // next round's check counts its own refusals.
        test::FaultyVfs::heal();
        EXPECT_TRUE(readBytes(path) == bytes);
        for (const auto& [name, what] : snapshot(base.path()))
            EXPECT_EQ(name.find("damaged"), std::string::npos) << name << " was moved aside";
        // Opened through the default VFS; the values must be there and writable again with no
        // repair in between.
        SqlitePrefStore again(path);
        EXPECT_FALSE(again.isReadOnly());
        EXPECT_EQ(again.entries(), kProgress);
    }
}

}  // namespace
}  // namespace cb
