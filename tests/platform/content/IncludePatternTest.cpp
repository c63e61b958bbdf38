// An include with a `*` in its file name: every file of that folder whose name matches, in name
// order, so that a new level is a new file in its folder and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::ContentFolder;
using test::Files;

// Builds scenes whose include list holds one pattern with a `*` and checks which files join the
// scene, in what order, and which patterns are refused. Both tests take this build list and a Main
// scene written by mainIncluding(). The first loads Main through the engine and reads the names of
// the roots; the second calls buildScene() directly, because there the problems come back in a
// ContentErrors.
const char* kBuild = R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J";

// dump() adds the quotes and any escapes, so the pattern arrives in the file as a valid JSON
// string.
std::string mainIncluding(const std::string& pattern) {
    return R"J({"objects": [{"name": "Frame"}], "include": [)J" + nlohmann::json(pattern).dump() + "]}";
}

// Three of the listed files must stay out: the `.old` one goes on after `.json`, notes.json lacks
// the `level-` start, and parts/level-04.json lies one folder deeper than the pattern names.
TEST(IncludePattern, ReadsEveryMatchingFileOfTheFolderInNameOrder) {
    ContentFolder content(Files{
        {"build.json", kBuild},
        {"scenes/Main.json", mainIncluding("scenes/levels/level-*.json")},
        {"scenes/levels/level-10.json", R"J({"objects": [{"name": "Ten"}]})J"},
        {"scenes/levels/level-00.json", R"J({"objects": [{"name": "Zero"}]})J"},
        {"scenes/levels/level-02.json", R"J({"objects": [{"name": "Two"}]})J"},
        {"scenes/levels/level-03.json.old", R"J({"objects": [{"name": "Old"}]})J"},
        {"scenes/levels/notes.json", R"J({"objects": [{"name": "Notes"}]})J"},
        {"scenes/levels/parts/level-04.json", R"J({"objects": [{"name": "Nested"}]})J"},
    });
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    ASSERT_TRUE(engine.scenes().loadNow("Main"));
    std::vector<std::string> roots;
    for (const SceneObject* root : engine.scene().roots()) roots.push_back(root->name());
    // The scene's own object comes first, then the included ones by file name: 00, 02, 10. The
    // files are listed above with 10 first, so the order of writing does not decide.
    EXPECT_EQ(roots, (std::vector<std::string>{"Frame", "Zero", "Two", "Ten"}));
}

TEST(IncludePattern, APatternThatFindsNothingOrLeavesTheFolderIsRefused) {
    struct Case {
        const char* pattern;
        const char* problem;
    };
    const Case cases[] = {
        {"scenes/levels/story-*.json", R"(scenes/Main.json: /include/0: "scenes/levels/story-*.json" matches no file)"},
        {"scenes/*/level-*.json",
         R"(scenes/Main.json: /include/0: "scenes/*/level-*.json": a * stands in the file name only, not in its folder)"},
        {"../*.json", R"(scenes/Main.json: /include/0: "../*.json": ".." leads outside the content folder)"},
    };
    // The levels folder exists with one file in each case, so `story-*.json` is refused for having
    // no match and not for a missing folder.
    for (const Case& c : cases) {
        ContentFolder content(Files{{"build.json", kBuild},
                                    {"scenes/Main.json", mainIncluding(c.pattern)},
                                    {"scenes/levels/level-00.json", R"J({"objects": [{"name": "Zero"}]})J"}});
        Engine engine;
        // The folder opens even with a bad pattern, since the refusal comes when the scene is
        // built.
        ASSERT_TRUE(content.open(engine)) << c.pattern;
        ContentErrors errors;
        EXPECT_EQ(content.library()->buildScene(engine, "Main", 0, errors), nullptr) << c.pattern;
        EXPECT_NE(errors.str().find(c.problem), std::string::npos) << errors.str();
    }
}

}  // namespace
}  // namespace cb
