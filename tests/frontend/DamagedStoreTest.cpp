// A save the game cannot read is moved aside and the player is asked for consent again, rather
// than being let through on a store that may have lost the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/GameHost.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// Saves consent and some currency, overwrites the start of the file, then runs the game on the
// reopened store to show that neither value survives. The order matters: the first store is closed
// by its block before the file is damaged, and the second block ends before the folder is removed.
// The host receives the reopened store through its settings, so the splash reads the same store
// that reported the reset.
TEST(DamagedStore, IsMovedAsideAndTheConsentScreenAsksAgain) {
    const fs::path dir = fs::temp_directory_path() / ("cellblock-damaged-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "prefs.sqlite";
    {
        SqlitePrefStore store(path);
        store.setInt("agree", 1);
        store.setInt("Total_Currency", 700);
        store.commit();
    }
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // An SQLite file begins with a fixed 16-byte signature, which these 30 bytes overwrite.
        // Opening for both reading and writing keeps the rest of the file instead of emptying it.
        file.seekp(0);
        file << "this is not a preference store";
    }

    // Must exist before the store is reopened, since the line naming the moved file is checked
    // right after construction.
    LogCapture log;
    {
        auto store = std::make_shared<SqlitePrefStore>(path);
        EXPECT_TRUE(store->wasReset());
        EXPECT_TRUE(fs::exists(store->movedAsideTo())) << "the damaged file is kept";
        EXPECT_TRUE(log.contains(store->movedAsideTo().filename().string()));

        GameHostSettings settings;
        settings.prefs = store;
        GameHostOpening opening = GameHost::open(settings);
        ASSERT_TRUE(opening.host) << opening.contentErrors.str();
        std::unique_ptr<GameHost>& host = opening.host;
        ASSERT_TRUE(host->start());
        Engine& engine = host->engine();
        ASSERT_EQ(engine.scene().name(), "Splash") << "the game starts at the splash";
        for (int i = 0; i < 2; ++i) engine.runFrame();
        EXPECT_TRUE(engine.scene().find("/Canvas/Privacy")->activeInHierarchy());
        EXPECT_FALSE(engine.scene().find("/Canvas/splashe")->activeInHierarchy());
        EXPECT_EQ(engine.prefs().getInt("Total_Currency"), 0);
        for (int i = 0; i < 600; ++i) engine.runFrame();
        EXPECT_EQ(engine.scene().name(), "Splash") << "no consent, no menu";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cb
