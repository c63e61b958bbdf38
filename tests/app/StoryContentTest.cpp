// The director's content check on the real story content: as shipped it passes, and each way a
// level file can leave a rule without what it reads is refused by `validate`, naming the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Damage {
    const char* what;
    const char* file;  // relative to the content root; empty: the content as shipped
    const char* from;  // text replaced in that file; null: the file is taken out
    const char* to;
    const char* expected;  // the problems validate reports, after the scene file's prefix
};

const Damage kDamage[] = {
    {"as shipped", "", "", "", ""},
    {"a level left out", "scenes/story/level-07.json", nullptr, "",
     "Levels/7: entry 7 is not given\n"
     "PlayerPositions/7: entry 7 is not given\n"
     "storyOfLevel/7: level 7 has no mission text\n"
     "Conversations/3: entry 3 is not given\n"
     "TalkWithfrndsinJail: the dialogue needs 5 lines, the scene gives 0\n"
     "nextbtn4: the next button of TalkWithfrndsinJail is not given\n"
     "okbtn4: the ok button of TalkWithfrndsinJail is not given\n"},
    {"a dialogue a line short", "scenes/story/level-18.json", R"("You: How?", )", "",
     "Conver_With_Frnd: the dialogue needs 12 lines, the scene gives 11\n"},
    {"a dialogue without its ok button", "scenes/story/level-05.json", R"("okbtn2": "#yard-talk/Ok", )", "",
     "okbtn2: the ok button of TalkWithPrisonersGang is not given\n"},
    {"a cut scene the opening reads", "scenes/story/level-03.json", R"(, "Party_cutScene": "./Level 03 Scenes/Party")",
     "", "Party_cutScene: the object the rules read is not given\n"},
};

TEST(StoryContent, ValidateRefusesALevelWithoutWhatItsRulesRead) {
    const std::filesystem::path shipped = std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content";
    for (const Damage& damage : kDamage) {
        SCOPED_TRACE(damage.what);
        test::ContentFolder folder;
        std::filesystem::copy(shipped, folder.root(), std::filesystem::copy_options::recursive);
        if (*damage.file && !damage.from) {
            ASSERT_TRUE(std::filesystem::remove(folder.root() / damage.file)) << damage.file;
        } else if (*damage.file) {
            std::string text = readText(folder.root() / damage.file);
            const auto at = text.find(damage.from);
            ASSERT_NE(at, std::string::npos) << damage.file << " no longer holds " << damage.from;
            folder.write(damage.file, text.replace(at, std::string(damage.from).size(), damage.to));
        }
        Engine engine;
        ASSERT_TRUE(folder.open(engine));
        LogCapture quiet;
        const std::string report = folder.library()->validateAll(engine).str();
        std::string expected;
        std::istringstream lines(damage.expected);
        for (std::string line; std::getline(lines, line);)
            expected += "scenes/Story.json: /objects/11/components/0/" + line + "\n";
        EXPECT_EQ(report, expected);
    }
}

}  // namespace
}  // namespace cb
