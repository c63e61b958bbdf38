// Where the program keeps saved progress: the data folder's rules, a store path that names
// nothing, and the player's own files at a chosen path.

#include "platform/core/Log.h"
#include "platform/prefs/PrefStoreOpening.h"
#include "platform/services/Analytics.h"
#include "platform/services/DataFolder.h"
#include "tests/platform/prefs/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace cb {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, unsets) the variables for the test's life, then puts them back.
class Environment {
public:
    // Runs on every way out of the test, including a failed ASSERT, so later tests see the
    // original variables.
    ~Environment() {
        for (const auto& [name, value] : saved_) put(name.c_str(), value ? value->c_str() : nullptr);
    }
    void set(const char* name, const char* value) {
        // Only the first set() of a name records the old value; a second one would otherwise save
        // the test's own value as the original.
        if (saved_.find(name) == saved_.end()) {
            const char* old = std::getenv(name);
            // Copied at once, because the pointer from getenv may not outlive the next setenv. An
            // empty optional means the variable was unset, which is restored differently from an
            // empty string.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        put(name, value);
    }

private:
    static void put(const char* name, const char* value) {
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// A file that cannot be opened reads as "", so comparing with "a note" also fails when the file is
// gone.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A variable counts only when it holds an absolute path. With "relative/data" and "/home/p" the
// first is passed over and the answer comes from HOME; with both relative there is no folder at
// all.
TEST(DataFolder, FollowsXdgThenHomeAndGuessesNothingWithoutEither) {
    struct Case {
        const char* dataHome;  // nullptr: unset
        const char* home;
        const char* folder;  // nullptr: none
    };
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/cellblock"},
        {"/xdg/data", nullptr, "/xdg/data/cellblock"},
        {nullptr, "/home/p", "/home/p/.local/share/cellblock"},
        {"", "/home/p", "/home/p/.local/share/cellblock"},
        {"relative/data", "/home/p", "/home/p/.local/share/cellblock"},
        {nullptr, nullptr, nullptr},
        {"", "", nullptr},
        {"relative/data", "relative/home", nullptr},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so the variables are restored before the next row sets its own.
        Environment environment;
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("HOME", c.home);
        const std::string label =
            std::string(c.dataHome ? c.dataHome : "(unset)") + ", " + (c.home ? c.home : "(unset)");
        // The two default paths are checked with the folder itself, since they must follow it: no
        // folder means no path for either.
        if (c.folder == nullptr) {
            EXPECT_EQ(dataFolder(), std::nullopt) << label;
            EXPECT_EQ(SqlitePrefStore::defaultPath(), std::nullopt) << label;
            EXPECT_EQ(Analytics::defaultPath(), std::nullopt) << label << ": never a shared folder";
        } else {
            EXPECT_EQ(dataFolder(), fs::path(c.folder)) << label;
            EXPECT_EQ(SqlitePrefStore::defaultPath(), fs::path(c.folder) / "prefs.sqlite") << label;
            EXPECT_EQ(Analytics::defaultPath(), fs::path(c.folder) / "analytics.jsonl") << label;
        }
    }
}

// Covers two different refusals: no path because no data folder is known, and a path that is given
// but empty.
TEST(PrefStoreOpening, WithoutADataFolderOrWithAnEmptyPathNothingIsOpenedOrMade) {
    test::TempFolder folder;
    Environment environment;
    environment.set("XDG_DATA_HOME", nullptr);
    environment.set("HOME", nullptr);
    const fs::path working = fs::current_path();
    // Works from an empty temporary folder, so that a file made under a relative name would show
    // up in the check below.
    fs::current_path(folder.path());

    const OpenedPrefStore noFolder = openPrefStore(std::nullopt);
    EXPECT_EQ(noFolder.store, nullptr);
    // The refusal has to name both ways out for the player: the option and the variable.
    EXPECT_NE(noFolder.refusal.find("--prefs"), std::string::npos) << noFolder.refusal;
    EXPECT_NE(noFolder.refusal.find("XDG_DATA_HOME"), std::string::npos) << noFolder.refusal;

    const OpenedPrefStore empty = openPrefStore(fs::path());
    EXPECT_EQ(empty.store, nullptr);
    EXPECT_NE(empty.refusal.find("empty"), std::string::npos) << empty.refusal;

    // Goes back before the ASSERT further down, which could leave the test early with the working
    // folder still changed.
    fs::current_path(working);
    EXPECT_TRUE(fs::is_empty(folder.path())) << "nothing left in the working folder";

    // A chosen path works without any data folder.
    LogCapture capture;
    // Both variables are still unset here, so success shows that the chosen path is enough by
    // itself.
    const OpenedPrefStore chosen = openPrefStore(folder / "p.sqlite");
    ASSERT_NE(chosen.store, nullptr) << chosen.refusal;
    EXPECT_TRUE(chosen.store->isPersistent());
    EXPECT_TRUE(capture.contains("prefs: progress is saved in \"" + (folder / "p.sqlite").string() + "\""));
}

// The same bytes, "a note", lie at two paths and get opposite treatment: at the chosen path the
// open fails and the file stays, at the default path the file is moved and a new store opens.
TEST(PrefStoreOpening, AForeignFileIsRefusedAtAChosenPathButMovedAsideWhereTheStoreIsExpected) {
    test::TempFolder folder;
    Environment environment;
    // Makes folder/cellblock the data folder, and so its prefs.sqlite the default store.
    environment.set("XDG_DATA_HOME", folder.path().c_str());
    // An ofstream does not create missing folders; without this the file below would silently not
    // be written.
    fs::create_directories(folder / "cellblock");
    const fs::path expected = folder / "cellblock" / "prefs.sqlite";
    const fs::path notes = folder / "notes.txt";
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before a
    // store looks at it.
    std::ofstream(notes) << "a note";
    std::ofstream(expected) << "a note";

    const OpenedPrefStore mistyped = openPrefStore(notes);
    EXPECT_EQ(mistyped.store, nullptr);
    EXPECT_NE(mistyped.refusal.find("not a Cellblock preference store"), std::string::npos) << mistyped.refusal;
    EXPECT_EQ(readBytes(notes), "a note");

    LogCapture capture;
    // The data folder's own store, whether named or not: a file there that cannot be read is moved aside.
    const OpenedPrefStore named = openPrefStore(folder / "cellblock" / "." / "prefs.sqlite");
    // The path was spelled with an extra "." in it, so it must be recognised as the default store
    // by where it leads, not by its text.
    ASSERT_NE(named.store, nullptr) << named.refusal;
    EXPECT_TRUE(named.store->wasReset());
    // Moved aside means kept: the old bytes can still be read at the new place.
    EXPECT_EQ(readBytes(named.store->movedAsideTo()), "a note");
}

}  // namespace
}  // namespace cb
