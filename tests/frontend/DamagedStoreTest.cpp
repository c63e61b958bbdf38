// A save the game cannot read is moved aside and the player is asked for consent again, rather
// than being let through on a store that may have lost the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/content/ContentLibrary.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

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
        file.seekp(0);
        file << "this is not a preference store";
    }

    test::Stage stage;
    auto store = std::make_shared<SqlitePrefStore>(path);
    EXPECT_TRUE(store->wasReset());
    EXPECT_TRUE(fs::exists(store->movedAsideTo())) << "the damaged file is kept";
    EXPECT_TRUE(stage.log.contains(store->movedAsideTo().filename().string()));
    stage.engine.setPrefs(store);

    ContentErrors errors;
    auto library = ContentLibrary::open(ContentLibrary::defaultRoot(), errors);
    ASSERT_TRUE(library) << errors.str();
    library->install(stage.engine);
    ASSERT_TRUE(stage.engine.scenes().loadNow("Splash"));
    stage.frames(2);
    EXPECT_TRUE(stage.engine.scene().find("/Canvas/Privacy")->activeInHierarchy());
    EXPECT_FALSE(stage.engine.scene().find("/Canvas/splashe")->activeInHierarchy());
    EXPECT_EQ(stage.engine.prefs().getInt("Total_Currency"), 0);
    stage.seconds(10);
    EXPECT_EQ(stage.sceneName(), "Splash") << "no consent, no menu";

    stage.engine.setPrefs(nullptr);
    store.reset();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cb
