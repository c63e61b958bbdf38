// A new story level is its file, its row and its walkthrough: in a copy of the content, one
// more level file in the story folder, one more row in the story's table and one more
// walkthrough, and the bot plays it through the buttons after the last level, with nothing else
// edited.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/AutoPlay.h"
#include "mission/My_Game_Manager.h"
#include "mission/StoryLevels.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// The new level: a walk across the laundry yard to a checkpoint that ends it.
const char* kLevelFile = R"J(// Level 21, the last yard: walk out across it.
{"under": "/Levels",
  "fill": {"My_Game_Manager": {"Levels[21]": "./Level 21", "PlayerPositions[21]": "./Level 21/Start",
    "storyOfLevel[21]": "The yard is empty. Walk out across it.", "EnemiesToKill[21]": 0}},
  "objects": [{"name": "Level 21", "active": false, "position": [-60, 0, -20], "children": [
    {"name": "Start", "position": [0, 0, 0], "rotation": [0, 90, 0]},
    {"template": "Story Checkpoint", "name": "Way Out", "position": [16, 0, 12],
      "set": {"CheckPoints": {"success": true}}}
  ]}]}
)J";

const char* kWalkthrough = R"(# Level 21, the last yard: walk out across it.
define win
until active My_Game_Manager.ObjectivePanel within 3
wait 2
tap /Canvas/ObjectivePanel/Ok
walk-to "/Levels/Level 21/Way Out" within 3 timeout 60
key w down
until active My_Game_Manager.SuccessPanel within 3
key w up
end

prefs clear
prefs set ModeNumber int 2
level 21
start Story
do win
expect active My_Game_Manager.SuccessPanel
)";

TEST(NewStoryLevel, ATwentySecondLevelIsAFileARowAndAWalkthroughAndPlaysThroughTheButtons) {
    const int shipped = StoryLevels::count();
    ASSERT_EQ(shipped, 21);
    test::ContentFolder content;
    fs::copy(fs::path(CELLBLOCK_SOURCE_DIR) / "content", content.root(), fs::copy_options::recursive);
    content.write("scenes/story/level-21.json", kLevelFile);
    content.write("walkthroughs/story-21.cbs", kWalkthrough);
    const StoryLevels::ExtraRow row({.mode = 2, .material = &My_Game_Manager::New_Prisoner});
    ASSERT_EQ(StoryLevels::count(), shipped + 1);

    {
        // The director's check reads the new row and finds what it names in the new file.
        Engine engine;
        ASSERT_TRUE(content.open(engine));
        LogCapture quiet;
        EXPECT_EQ(content.library()->validateAll(engine).str(), "");
    }

    AutoPlayOptions options;
    options.contentRoot = content.root();
    options.seed = 7;
    std::ostringstream out, err;
    LogCapture quiet;
    const AutoPlaySummary summary = autoplay(options, out, err);
    ASSERT_EQ(summary.exitCode, 0) << err.str() << out.str();
    EXPECT_EQ(summary.levelsPlanned, 32);
    EXPECT_EQ(summary.levelsWon, 32);
    // Reached from level 20's next button, and played before the escape.
    const std::string progress = out.str();
    const std::size_t twenty = progress.find("story 20  won");
    const std::size_t new_level = progress.find("story 21  won");
    const std::size_t escape = progress.find("escape  0  won");
    ASSERT_NE(twenty, std::string::npos) << progress;
    ASSERT_NE(new_level, std::string::npos) << progress;
    EXPECT_LT(twenty, new_level);
    EXPECT_LT(new_level, escape);
}

TEST(NewStoryLevel, WithoutItsFileTheNewRowIsRefusedByValidate) {
    test::ContentFolder content;
    fs::copy(fs::path(CELLBLOCK_SOURCE_DIR) / "content", content.root(), fs::copy_options::recursive);
    const StoryLevels::ExtraRow row({.mode = 2, .material = &My_Game_Manager::New_Prisoner});
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    LogCapture quiet;
    const std::string report = content.library()->validateAll(engine).str();
    const std::string at = "scenes/Story.json: /objects/11/components/0/";
    EXPECT_NE(report.find(at + "Levels: needs entries 0 to 21, the scene gives 21"), std::string::npos) << report;
    EXPECT_NE(report.find(at + "storyOfLevel: needs a mission text for each level 0 to 21, the scene gives 21"),
              std::string::npos)
        << report;
}

TEST(NewStoryLevel, ARowThatNamesWhatTheSceneLacksIsRefusedByValidate) {
    test::ContentFolder content;
    fs::copy(fs::path(CELLBLOCK_SOURCE_DIR) / "content", content.root(), fs::copy_options::recursive);
    content.write("scenes/story/level-21.json", kLevelFile);
    // The row opens the level with a cut scene the scene does not have, and talks in a panel
    // the scene does not have.
    StoryLevel level{.mode = 2, .material = &My_Game_Manager::New_Prisoner};
    level.opening = {
        .kind = StoryOpening::CutSceneThenText, .cutScene = {nullptr, &My_Game_Manager::CutScenes, 12}, .textAfter = 2};
    level.conversation = 11;
    const StoryLevels::ExtraRow row(level);
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    LogCapture quiet;
    EXPECT_EQ(content.library()->validateAll(engine).str(),
              "scenes/Story.json: /objects/11/components/0/CutScenes/12: is not given; level 21 opens with it\n"
              "scenes/Story.json: /objects/11/components/0/Conversations/11: is not given; level 21 talks there\n");
}

}  // namespace
}  // namespace cb
