// One store file, several openers: the store is held by one at a time, a second one reads and
// writes nothing, the hold ends with its process however that ends, and first starts at the same
// moment make one whole store.

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/platform/prefs/ChildProcess.h"
#include "tests/platform/prefs/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace cb {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::pair<std::string, PrefValue>>;

const Entries kProgress = {{"Mission1", 7}, {"Total_Currency", 1340}, {"agree", 1}};

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> result;
    for (const auto& item : fs::directory_iterator(folder)) result.insert(item.path().filename().string());
    return result;
}

// The second opener, in this process or in another.
struct Opener {
    const char* name;
    std::function<std::string(const std::function<std::string()>&)> run;
};

// Both cases are needed because a POSIX record lock keeps out other processes but not a second
// opener in the process that owns it. The names become test names unchanged, so they have to keep
// to letters, digits and underscores.
const Opener kOpeners[] = {
    {"another_process", [](const std::function<std::string()>& body) { return test::inChild(body); }},
    {"this_process", [](const std::function<std::string()>& body) { return body(); }},
};

class SecondOpener : public ::testing::TestWithParam<Opener> {
protected:
    test::TempFolder folder;
    fs::path path = folder / "prefs.sqlite";
};

TEST_P(SecondOpener, ReadsTheValuesWritesNothingAndNeitherCommitIsTakenForDamage) {
    LogCapture capture;
    {
        SqlitePrefStore first(path);
        for (const auto& [key, value] : kProgress) first.set(key, value);
        // Committed before the second store opens, since values still pending exist in the first
        // store's memory alone and could not be read from the file.
        first.commit();

        const std::string failure = GetParam().run([&]() -> std::string {
            LogCapture seen;
            SqlitePrefStore second(path);
            if (second.isPersistent()) return "the second store took the file too";
            if (!second.isReadOnly() || second.entries() != kProgress) return "the values were not read";
            if (!seen.contains("\"" + path.string() + "\" is in use by another program") ||
                !seen.contains("changes will not be saved this run"))
                return "no warning that says so";
            // One known key and one new key, so that a leaked write would show in the final
            // entries either as 5 instead of 1340 or as an extra car1.
            second.setInt("Total_Currency", 5);
            second.setInt("car1", 1);
            second.commit();
            return "";
        });
        EXPECT_EQ(failure, "");

        // The first goes on committing as if alone.
        first.setInt("Mission1", 8);
        first.commit();
        EXPECT_FALSE(first.isFailing());
    }
    // Opened after the first store has closed, so it takes the file itself. It stays open for the
    // listing below, which is why the -wal and -shm files are expected there.
    SqlitePrefStore next(path);
    EXPECT_FALSE(next.wasReset()) << capture.lines().back().text;
    EXPECT_EQ(next.entries(), (Entries{{"Mission1", 8}, {"Total_Currency", 1340}, {"agree", 1}}));
    EXPECT_EQ(names(folder.path()),
              (std::set<std::string>{"prefs.sqlite", "prefs.sqlite.lock", "prefs.sqlite-shm", "prefs.sqlite-wal"}))
        << "the open store keeps its journal; nothing else is left";
}

INSTANTIATE_TEST_SUITE_P(Where, SecondOpener, ::testing::ValuesIn(kOpeners),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(SqlitePrefStoreSharing, TheHoldEndsWithTheStoreAndWithAKilledProcess) {
    test::TempFolder folder;
    const fs::path path = folder / "prefs.sqlite";
    { SqlitePrefStore(path).setInt("agree", 1); }
    {
        // Closed in this process: the next store, here or elsewhere, gets the file.
        EXPECT_EQ(test::inChild([&]() -> std::string {
                      SqlitePrefStore store(path);
                      return store.isPersistent() ? "" : "not persistent after the first one closed";
                  }),
                  "");
    }

    // A process that holds the store and is killed.
    int ready[2];
    // The pipe has to exist before the fork so that both processes share it. One byte through it
    // tells the test that the child has committed and whether it holds the store.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        SqlitePrefStore store(path);
        store.setInt("Mission1", 3);
        // A killed process runs no destructor, so the 3 must be on disk before the signal comes.
        store.commit();
        const char held = store.isPersistent() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        // The child never leaves this branch: going on would run the rest of the test a second
        // time in the copy.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    // Blocks until the child has written. The parent's own write end is closed first, so a child
    // that died early gives end of file and a failed assertion instead of an endless wait.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    {
        LogCapture capture;
        SqlitePrefStore whileHeld(path);
        EXPECT_FALSE(whileHeld.isPersistent());
        EXPECT_EQ(whileHeld.getInt("Mission1"), 3);
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // waitpid has returned, so the process is gone and the kernel has dropped its locks. The 3
    // came from the killed process and the 1 from the first store, and an end without a proper
    // close must not count as damage.
    SqlitePrefStore after(path);
    EXPECT_TRUE(after.isPersistent());
    EXPECT_FALSE(after.wasReset());
    EXPECT_EQ(after.getInt("Mission1"), 3);
    EXPECT_EQ(after.getInt("agree"), 1);
}

TEST(SqlitePrefStoreSharing, FirstStartsAtTheSameMomentMakeOneWholeStore) {
    constexpr int kRounds = 25;
    constexpr int kStarts = 4;
    test::TempFolder folder{test::TempFolder::fastBase()};
    const fs::path path = folder / "prefs.sqlite";
    int persistentTotal = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const auto& item : fs::directory_iterator(folder.path())) fs::remove_all(item.path());
        std::vector<std::unique_ptr<test::Child>> starts;
        for (int n = 0; n < kStarts; ++n) {
            starts.push_back(std::make_unique<test::Child>([&, n]() -> std::string {
                std::string lines;
                bool persistent = false;
                {
                    LogCapture capture;
                    SqlitePrefStore store(path);
                    persistent = store.isPersistent();
                    store.setInt("start" + std::to_string(n), n + 1);
                    store.commit();
                    ::usleep(2000);  // hold it a moment, as a game would
                    for (const auto& line : capture.lines()) lines += line.text + "\n";
                }
                // P means the file was held without a word in the log, M that the store was in use
                // and said so. Other text is a failure and is printed as it stands by the
                // assertion on the outcome.
                if (persistent) return lines.empty() ? "P" : "persistent, but said: " + lines;
                if (lines.find("is in use by another program") == std::string::npos) return "in memory: " + lines;
                return "M";
            }));
        }
        for (auto& start : starts) start->open();  // all at once

        std::set<std::string> saved;
        for (int n = 0; n < kStarts; ++n) {
            const std::string& outcome = starts[static_cast<std::size_t>(n)]->result();
            ASSERT_TRUE(outcome == "P" || outcome == "M") << "round " << round << ", start " << n << ": " << outcome;
            // More than one start can be in here: a start that opens after another has closed gets
            // the file in its turn. With outcomes P, M, P, M the set is start0 and start2.
            if (outcome == "P") saved.insert("start" + std::to_string(n));
        }
        ASSERT_FALSE(saved.empty()) << "round " << round << ": no start got the store";
        persistentTotal += static_cast<int>(saved.size());

        LogCapture capture;
        SqlitePrefStore store(path);
        ASSERT_FALSE(store.wasReset()) << "round " << round;
        ASSERT_TRUE(capture.lines().empty()) << capture.lines().front().text;
        std::set<std::string> found;
        for (const auto& [key, value] : store.entries()) found.insert(key);
        // Equality works both ways: a missing key is a lost write, an extra key is a write from a
        // start that reported itself in memory.
        ASSERT_EQ(found, saved) << "round " << round << ": every start that held the store kept its write";
        ASSERT_EQ(names(folder.path()),
                  (std::set<std::string>{"prefs.sqlite", "prefs.sqlite.lock", "prefs.sqlite-shm", "prefs.sqlite-wal"}));
    }
    // Recorded and not checked, because the number depends on timing. It lies between 25, one
    // holder in each round, and 100, when all four got their turn every time.
    RecordProperty("starts_that_held_the_store", persistentTotal);
}

}  // namespace
}  // namespace cb
