// Both campaigns through the real mode and level selection scene, with stand-in gameplay scenes
// in place of "Story" and "Escape": the level panel a player reaches decides the scene loaded,
// the level button decides the level index and the mode button decides "ModeNumber".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/GameHost.h"
#include "mission/GlobalScripts.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"
#include "platform/ui/Button.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// A content folder holding the real selection scene, templates and resources, and empty gameplay
// scenes.
struct Content {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    fs::path root = fs::temp_directory_path() / ("cellblock-campaigns-" + std::to_string(::getpid()));
    Content() {
        const fs::path real = fs::path(CELLBLOCK_SOURCE_DIR) / "content";
        // A folder left by an earlier run with the same process id must go first, because
        // copy_file fails when its target already exists.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::copy(real / "templates", root / "templates", fs::copy_options::recursive);
        fs::copy_file(real / "resources.json", root / "resources.json");
        fs::copy_file(real / "scenes/MyModeandLevels.json", root / "scenes/MyModeandLevels.json");
        std::ofstream(root / "scenes/Empty.json") << R"({"objects": []})";
        // The selection scene stands first because the host starts with the first entry. The other
        // names share one empty file, so the name of the loaded scene is all that tells the routes
        // apart.
        std::ofstream(root / "build.json") << R"({"scenes": [
            {"name": "MyModeandLevels", "file": "scenes/MyModeandLevels.json"},
            {"name": "MyPlayerSelection", "file": "scenes/Empty.json"},
            {"name": "Story", "file": "scenes/Empty.json"},
            {"name": "Escape", "file": "scenes/Empty.json"}]})";
    }
    ~Content() { fs::remove_all(root); }
};

class Campaigns : public ::testing::Test {
protected:
    void SetUp() override {
        GameHostSettings settings;
        settings.contentRoot = content.root;
        GameHostOpening opening = GameHost::open(settings);
        host = std::move(opening.host);
        ASSERT_TRUE(host) << opening.contentErrors.str();
        // Stored before the start so that the selection scene finds it from its first frame. The
        // story test later presses Level 6, and tap fails on a button that refuses the press.
        engine().prefs().setInt("Mission1", 6);
        ASSERT_TRUE(host->start()) << "the build list starts at the selection scene";
        engine().runFrame();
    }
    // Presses a button by its path and runs one frame so the result can take effect before the
    // next step. Hidden or locked buttons are not forced: a refused click is a failure. A failed
    // ASSERT ends only this helper, so the test goes on to its next tap and may report further
    // failures.
    void tap(const std::string& path) {
        SceneObject* object = engine().scene().find(path);
        ASSERT_NE(object, nullptr) << path;
        Button* button = object->getComponent<Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->click()) << path << " could not be pressed";
        engine().runFrame();
    }
    // Runs until the loading bar brings in another scene; its name.
    std::string loaded() {
        // The limit of 600 frames keeps a route that leads nowhere from hanging. In that case the
        // selection scene's own name is returned and the caller's comparison fails.
        for (int i = 0; i < 600 && sceneName() == "MyModeandLevels"; ++i) engine().runFrame();
        return sceneName();
    }

    Engine& engine() { return host->engine(); }
    std::string sceneName() { return engine().scene().name(); }

    // Members are destroyed in reverse order: the host goes first, then the content folder it was
    // opened on, and the log capture last, so messages from the shutdown are still caught.
    LogCapture quiet;
    Content content;
    std::unique_ptr<GameHost> host;
};

TEST_F(Campaigns, ModeOneAndTheNextButtonLeadToTheStory) {
    tap("/Canvas/ModeSelection/ModePanel/Mode 1");
    tap("/Canvas/ModeSelection/ModePanel/Next");
    tap("/Canvas/StoryLevels/Level 6");
    tap("/Canvas/StoryLevels/Next");
    EXPECT_EQ(loaded(), "Story");
    // Levels are numbered from 1 on the buttons but from 0 in the index, so Level 6 gives 5.
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 5);
    EXPECT_EQ(engine().prefs().getInt("ModeNumber"), 1);
}

TEST_F(Campaigns, ModeOnesEscapeButtonLeadsToTheEscape) {
    tap("/Canvas/ModeSelection/ModePanel/Mode 1");
    // The Escape button sits below Mode 1's highlight, so Mode 1 has to be chosen first to bring
    // it up. "ModeNumber" stays 1 on this route: the level panel, not the mode, leads to the other
    // scene.
    tap("/Canvas/ModeSelection/ModePanel/Mode 1/Highlight/Escape");
    tap("/Canvas/EscapeLevels/Level 3");
    tap("/Canvas/EscapeLevels/Next");
    EXPECT_EQ(loaded(), "Escape");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 2);
    EXPECT_EQ(engine().prefs().getInt("ModeNumber"), 1);
}

TEST_F(Campaigns, AnOpenModeTwoLeadsToTheStoryWithoutTheEscapeButton) {
    // Stored while the scene is already running, so Mode 2 must accept the press without the scene
    // being loaded again.
    engine().prefs().setInt("UnlockMode", 1);
    tap("/Canvas/ModeSelection/ModePanel/Mode 1");
    tap("/Canvas/ModeSelection/ModePanel/Mode 2");
    // Choosing Mode 2 after Mode 1 takes away the highlight that holds the Escape button, which
    // leaves Next as the way on.
    EXPECT_FALSE(engine().scene().find("/Canvas/ModeSelection/ModePanel/Mode 1/Highlight/Escape")->activeInHierarchy());
    tap("/Canvas/ModeSelection/ModePanel/Next");
    tap("/Canvas/StoryLevels/Level 1");
    tap("/Canvas/StoryLevels/Next");
    EXPECT_EQ(loaded(), "Story");
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_EQ(engine().prefs().getInt("ModeNumber"), 2);
}

TEST_F(Campaigns, EachLevelPanelReturnsToTheModePanelAsItWasLeft) {
    tap("/Canvas/ModeSelection/ModePanel/Mode 1");
    // The pointer stays usable through the loop because going to a level panel and back does not
    // load another scene.
    SceneObject* modePanel = engine().scene().find("/Canvas/ModeSelection/ModePanel");
    for (const char* way :
         {"/Canvas/ModeSelection/ModePanel/Next", "/Canvas/ModeSelection/ModePanel/Mode 1/Highlight/Escape"}) {
        SCOPED_TRACE(way);
        tap(way);
        EXPECT_FALSE(modePanel->activeInHierarchy());
        const std::string levels = std::string(way).ends_with("Next") ? "/Canvas/StoryLevels" : "/Canvas/EscapeLevels";
        tap(levels + "/Back");
        EXPECT_TRUE(modePanel->activeInHierarchy());
        EXPECT_FALSE(engine().scene().find(levels)->activeInHierarchy());
        // The second round depends on this: its Escape button can only be pressed while Mode 1's
        // highlight is still showing.
        EXPECT_TRUE(engine().scene().find("/Canvas/ModeSelection/ModePanel/Mode 1/Highlight")->activeInHierarchy());
    }
}

}  // namespace
}  // namespace cb
