// The store contract, run against every backend: defaults, types, writes seen at once, clear.

#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/platform/prefs/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace cb {
namespace {

struct MemoryBackend {
    std::unique_ptr<PrefStore> make() { return std::make_unique<MemoryPrefStore>(); }
};

// The folder is a member, so it lives as long as the backend and each test gets its own.
struct SqliteBackend {
    test::TempFolder folder;
    std::unique_ptr<PrefStore> make() { return std::make_unique<SqlitePrefStore>(folder / "prefs.sqlite"); }
};

// Googletest builds a new fixture for every test, so each one starts with an empty store of its
// backend.
template <typename Backend> class PrefStoreContract : public ::testing::Test {
protected:
    Backend backend;
    // Declared after `backend` on purpose: it is made from it, and members are destroyed in
    // reverse order, so the store goes before the folder it lies in.
    std::unique_ptr<PrefStore> store = backend.make();
};

using Backends = ::testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(PrefStoreContract, Backends);

TYPED_TEST(PrefStoreContract, AbsentKeysReadAsTheCallersDefault) {
    // The base class depends on the template parameter, so its members are found only through
    // `this`.
    PrefStore& prefs = *this->store;
    EXPECT_EQ(prefs.getInt("agree"), 0);
    EXPECT_EQ(prefs.getInt("Total_Currency", 250), 250);
    // The main menu and the gameplay read the same unwritten "sound" with different defaults.
    EXPECT_EQ(prefs.getFloat("sound", 1.0f), 1.0f);
    // Gets 0 although the read before it passed 1: a default is handed back, not stored. The
    // hasKey and entries checks below confirm it.
    EXPECT_EQ(prefs.getFloat("sound"), 0.0f);
    EXPECT_FALSE(prefs.hasKey("sound"));
    EXPECT_EQ(prefs.find("sound"), std::nullopt);
    EXPECT_TRUE(prefs.entries().empty());
}

TYPED_TEST(PrefStoreContract, ReadsSeeWritesAtOnceAndTheLastWriteWins) {
    PrefStore& prefs = *this->store;
    prefs.setInt("Total_Currency", 100);
    EXPECT_EQ(prefs.getInt("Total_Currency", 5), 100);
    // Reads its own uncommitted write: 100 + 20 gives the 120 expected next, before any commit.
    prefs.setInt("Total_Currency", prefs.getInt("Total_Currency") + 20);
    EXPECT_EQ(prefs.getInt("Total_Currency"), 120);
    prefs.setFloat("music", 0.25f);
    EXPECT_EQ(prefs.getFloat("music", 1.0f), 0.25f);
    EXPECT_EQ(prefs.find("music"), PrefValue(0.25f));
    EXPECT_TRUE(prefs.hasKey("music"));
    // Unsaved changes are reported until commit(), and the values read the same on both sides of
    // it.
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    prefs.commit();
    EXPECT_FALSE(prefs.hasUnsavedChanges());
    EXPECT_EQ(prefs.getInt("Total_Currency"), 120);
}

TYPED_TEST(PrefStoreContract, AKeyOfTheOtherTypeReadsAsTheDefaultUntilRewritten) {
    PrefStore& prefs = *this->store;
    prefs.setFloat("sound", 0.5f);
    // The key exists but holds a float, so the int read gives the default 9 rather than a
    // converted 0.
    EXPECT_EQ(prefs.getInt("sound", 9), 9);
    EXPECT_EQ(prefs.getFloat("sound", 1.0f), 0.5f);
    EXPECT_TRUE(prefs.hasKey("sound"));

    prefs.setInt("sound", 3);  // a write replaces the type too
    EXPECT_EQ(prefs.getFloat("sound", 0.75f), 0.75f);
    EXPECT_EQ(prefs.getInt("sound"), 3);
    EXPECT_EQ(prefs.find("sound"), PrefValue(3));
    // The type takes part in equality, so int 3 and float 3 differ.
    EXPECT_NE(prefs.find("sound"), PrefValue(3.0f));
}

TYPED_TEST(PrefStoreContract, KeysAreComparedByteForByte) {
    PrefStore& prefs = *this->store;
    // Five bytes: c, a, r, NUL, 1. The literal is split because "\01" would be read as one octal
    // escape, and the length is passed because the string would otherwise end at the NUL.
    const std::string withNul(
        "car\0"
        "1",
        5);
    // Near twins that a looser comparison would merge: by case, by a trailing space, or by
    // stopping at a NUL. The empty and the 300-byte key test the ends of the range.
    const std::pair<std::string, int> keys[] = {
        {"car1", 1}, {"Car1", 2}, {"car1 ", 3}, {"", 4}, {withNul, 5}, {"Prüfung", 6}, {std::string(300, 'k'), 7}};
    for (const auto& [key, value] : keys) prefs.setInt(key, value);
    prefs.commit();
    for (const auto& [key, value] : keys)
        EXPECT_EQ(prefs.getInt(key, -1), value) << "key of " << key.size() << " bytes";
    // A backend that cut keys at the NUL would find 5 here.
    EXPECT_EQ(prefs.getInt("car", -1), -1);
    const auto entries = prefs.entries();
    ASSERT_EQ(entries.size(), std::size(keys));
    // std::string orders by unsigned byte, so the expected order begins "", "Car1", "Prüfung",
    // with capitals before small letters.
    EXPECT_TRUE(
        std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
}

TYPED_TEST(PrefStoreContract, ClearEmptiesTheStoreAndLaterWritesStand) {
    PrefStore& prefs = *this->store;
    prefs.setInt("agree", 1);
    prefs.setFloat("music", 0.5f);
    prefs.commit();
    // Not committed by itself, so the clear and the write after it go out in one commit; the keys
    // saved earlier must not come back with it.
    prefs.clear();
    EXPECT_FALSE(prefs.hasKey("agree"));
    EXPECT_EQ(prefs.getFloat("music", 1.0f), 1.0f);
    prefs.setInt("Mission1", 4);
    prefs.commit();
    ASSERT_EQ(prefs.entries().size(), 1u);
    EXPECT_EQ(prefs.getInt("Mission1"), 4);
}

TYPED_TEST(PrefStoreContract, NaNIsRefusedAndTheOldValueKept) {
    PrefStore& prefs = *this->store;
    prefs.setFloat("music", 0.5f);
    LogCapture capture;
    prefs.setFloat("music", std::numeric_limits<float>::quiet_NaN());
    // The refusal is reported through the log, as setFloat returns nothing the test could check.
    EXPECT_TRUE(capture.contains("refused to store NaN under \"music\""));
    EXPECT_EQ(prefs.getFloat("music"), 0.5f);
    // Infinities are numbers: stored as given.
    prefs.setFloat("music", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.getFloat("music"), -std::numeric_limits<float>::infinity());
}

// A commit with nothing to save counts too: one before the write and one after make 2.
TEST(MemoryPrefStore, CountsCommits) {
    MemoryPrefStore prefs;
    prefs.commit();
    prefs.setInt("agree", 1);
    prefs.commit();
    EXPECT_EQ(prefs.commitCount(), 2u);
    EXPECT_FALSE(prefs.hasUnsavedChanges());
}

TEST(PrefValue, PrintsTypeAndShortestValue) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int. 0.1f
    // must print as 0.1, the shortest text for that float, not with its further digits.
    const std::pair<PrefValue, std::string> cases[] = {{PrefValue(3), "int 3"},
                                                       {PrefValue(-2147483647 - 1), "int -2147483648"},
                                                       {PrefValue(0.1f), "float 0.1"},
                                                       {PrefValue(1.0f), "float 1"},
                                                       {PrefValue(-0.0f), "float -0"}};
    for (const auto& [value, text] : cases) {
        std::ostringstream out;
        out << value;
        EXPECT_EQ(out.str(), text);
    }
    // Equality follows float rules, where the two zeros are equal; identicalTo also tells their
    // signs apart.
    EXPECT_EQ(PrefValue(0.0f), PrefValue(-0.0f));
    EXPECT_FALSE(PrefValue(0.0f).identicalTo(PrefValue(-0.0f)));
    EXPECT_NE(PrefValue(1), PrefValue(1.0f));
    EXPECT_EQ(PrefValue(7).number(), 7.0);
}

}  // namespace
}  // namespace cb
