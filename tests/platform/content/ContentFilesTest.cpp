// Which files content may read, and what its messages show of them: only files inside the
// content folder are read, a refusal never shows what a file holds, outside text in a message is
// cut and escaped, and a byte-order mark at the start of a file is no problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::ContentFolder;
using test::Files;
namespace fs = std::filesystem;

// Names a single scene, Main, whose file each test writes for itself, so a test varies only that
// file or the files it includes.
const char* kBuild = R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J";
// Held by files outside the content folder, or by text that is not JSON, and then searched for in
// the messages: finding it means a refusal quoted what it had read.
const char* kSecret = "hunter2-secret";

// A file outside the content folder that content must never reach.
struct Outside {
    // Valid JSON with an objects list, so a loader that did follow a path here would meet no
    // syntax error to stop it. A refusal therefore comes from where the file is, not from what it
    // holds.
    ContentFolder folder{Files{{"private.json", std::string(R"J({"objects": [], "note": ")J") + kSecret + "\"}"},
                               {"notes.txt", kSecret}}};
    std::string file(const char* name) const { return (folder.root() / name).string(); }
};

struct Opened {
    ContentErrors errors;
    std::unique_ptr<ContentLibrary> library;
    std::string all() const { return errors.str(); }
};

// Asserts nothing itself: a refused folder comes back as a null library with the reasons in
// errors, and each test checks both.
Opened open(const fs::path& root) {
    Opened o;
    o.library = ContentLibrary::open(root, o.errors);
    return o;
}

TEST(ContentFiles, NamesThatLeaveTheContentFolderAreRefusedWithoutReadingThem) {
    Outside outside;
    const std::string absolute = outside.file("private.json");
    struct Case {
        std::string name;
        std::string problem;
    };
    // The ways out differ: an absolute path to a file that does exist, a climb at the start, a
    // climb hidden behind a folder (down one level, up two, so one above the root), a link as the
    // last step, and a link to a folder in the middle of the path. The empty name leads nowhere
    // and has a message of its own.
    const Case cases[] = {
        {absolute, "\"" + absolute + "\" is an absolute path; content names its files from the content folder"},
        {"../private.json", R"("../private.json" leads outside the content folder)"},
        {"scenes/../../private.json", R"("scenes/../../private.json" leads outside the content folder)"},
        {"scenes/link.json", R"("scenes/link.json" leads outside the content folder (through a link))"},
        {"linked/private.json", R"("linked/private.json" leads outside the content folder (through a link))"},
        {"", "expected a file name, got an empty text"},
    };
    // Each case starts from a fresh folder, because its second half overwrites build.json. The
    // name goes through dump() so that it is quoted and escaped as a JSON text wherever it is
    // placed.
    for (const Case& c : cases) {
        // Named as an include of a scene...
        ContentFolder content(
            Files{{"build.json", kBuild},
                  {"scenes/Main.json", R"J({"objects": [], "include": [)J" + nlohmann::json(c.name).dump() + "]}"}});
        fs::create_symlink(absolute, content.root() / "scenes/link.json");
        fs::create_directory_symlink(outside.folder.root(), content.root() / "linked");
        Engine engine;
        // Opening succeeds despite the bad include: an include is followed only when its scene is
        // built, so the refusal is expected from buildScene below.
        ASSERT_TRUE(content.open(engine));
        ContentErrors errors;
        LogCapture quiet;
        EXPECT_EQ(content.library()->buildScene(engine, "Main", 0, errors), nullptr) << c.name;
        // The problem is placed at the entry that names the file, in the file holding that entry,
        // so an author is sent to the line to correct.
        EXPECT_EQ(errors.str(), "scenes/Main.json: /include/0: " + c.problem + "\n");
        EXPECT_EQ(errors.str().find(kSecret), std::string::npos);

        // ...and as a scene of the build list.
        content.write("build.json",
                      R"J({"scenes": [{"name": "Main", "file": )J" + nlohmann::json(c.name).dump() + "}]}");
        // Here the same names stop the whole library from opening, since the files of the build
        // list are checked at open and not when a scene is built.
        const Opened o = open(content.root());
        EXPECT_EQ(o.library, nullptr) << c.name;
        EXPECT_EQ(o.all(), "build.json: /scenes/0/file: " + c.problem + "\n");
    }
}

TEST(ContentFiles, FilesTheFolderListsOrHoldsByNameAreRefusedWhenALinkTakesThemOutside) {
    Outside outside;
    struct Case {
        const char* link;  // made inside the content folder, to the outside file
        std::string problem;
    };
    // No content names these files, yet opening alone must refuse them. The expected texts have no
    // final newline because they are searched for within the whole report, which may hold other
    // problems too.
    const Case cases[] = {
        {"templates/Guard.json",
         R"(templates/Guard.json: /: "templates/Guard.json" leads outside the content folder (through a link))"},
        {"anim/Walk.json", R"(anim/Walk.json: /: "anim/Walk.json" leads outside the content folder (through a link))"},
        {"resources.json", R"(resources.json: /: "resources.json" leads outside the content folder (through a link))"},
        {"build.json", R"(build.json: /: "build.json" leads outside the content folder (through a link))"},
    };
    for (const Case& c : cases) {
        ContentFolder content(Files{{"build.json", kBuild}, {"scenes/Main.json", R"J({"objects": []})J"}});
        // The starting folder has no templates or anim folder, and a link cannot be made in a
        // missing one. For the two files at the root the parent already exists and this does
        // nothing.
        fs::create_directories((content.root() / c.link).parent_path());
        // Making a link fails where the name is taken, as build.json is. For the other names there
        // is nothing to remove, which is no error.
        fs::remove(content.root() / c.link);
        fs::create_symlink(outside.file("private.json"), content.root() / c.link);
        const Opened o = open(content.root());
        EXPECT_EQ(o.library, nullptr) << c.link;
        EXPECT_NE(o.all().find(c.problem), std::string::npos) << o.all();
        EXPECT_EQ(o.all().find(kSecret), std::string::npos) << o.all();
    }
}

TEST(ContentFiles, PathsAndLinksThatStayInsideAreRead) {
    ContentFolder content(Files{
        {"build.json", R"J({"scenes": [{"name": "Main", "file": "scenes/parts/../Main.json"}]})J"},
        {"scenes/Main.json",
         R"J({"objects": [{"name": "A"}], "include": ["scenes/./Yard.json", "scenes/alias.json"]})J"},
        {"scenes/Yard.json", R"J({"objects": [{"name": "B"}]})J"},
        {"shared/Gate.json", R"J({"objects": [{"name": "C"}]})J"},
    });
    // The build list spells its file through scenes/parts/.., and the system resolves ".." only
    // through a folder that exists.
    fs::create_directories(content.root() / "scenes/parts");
    // The link's target is written as a full path but lies under the root: what counts is where a
    // link ends, not that it is one.
    fs::create_symlink(content.root() / "shared/Gate.json", content.root() / "scenes/alias.json");
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    ASSERT_TRUE(engine.scenes().loadNow("Main"));
    // Each object comes by a different way: A from the scene reached through "..", B from the
    // include with "." in it, C from the one behind the link.
    EXPECT_NE(engine.scene().find("/A"), nullptr);
    EXPECT_NE(engine.scene().find("/B"), nullptr);
    EXPECT_NE(engine.scene().find("/C"), nullptr);
}

TEST(ContentFiles, AFileThatIsNotJsonIsRefusedByPositionNotByWhatItHolds) {
    // The secret stands where a parser might quote it: as the whole file, inside a list, after a
    // complete document, and in a key whose quote never closes.
    for (const std::string& text : {std::string(kSecret), "{\"objects\": [" + std::string(kSecret) + "]}",
                                    "{\"objects\": []}\n" + std::string(kSecret), "{\"" + std::string(kSecret)}) {
        ContentFolder content(Files{{"build.json", kBuild},
                                    {"scenes/Main.json", R"J({"objects": [], "include": ["scenes/Part.json"]})J"},
                                    {"scenes/Part.json", text}});
        Engine engine;
        ASSERT_TRUE(content.open(engine));
        ContentErrors errors;
        EXPECT_EQ(content.library()->buildScene(engine, "Main", 0, errors), nullptr);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.str().find("scenes/Part.json: /: not valid JSON at line "), std::string::npos) << errors.str();
        // Only the start of the secret is searched for, so a quote cut short is caught too. The
        // parser's own messages end in "last read: '...'", which for the first text could be as
        // little as 'h', so that phrase must be gone as well.
        EXPECT_EQ(errors.str().find("hunter"), std::string::npos) << errors.str();
        EXPECT_EQ(errors.str().find("last read"), std::string::npos) << errors.str();
    }
    // What the parser expected is its own word, and stays.
    ContentErrors errors;
    // The brace is column 1, "a" with its quotes takes 2 to 4, the space is 5, and the unexpected
    // 1 is column 6.
    EXPECT_FALSE(content::parseJson("{\"a\" 1}", "x.json", errors));
    EXPECT_EQ(errors.str(),
              "x.json: /: not valid JSON at line 1, column 6: syntax error while parsing object separator - "
              "unexpected number literal; expected ':'\n");
}

TEST(ContentFiles, AByteOrderMarkOpensAFileHarmlessly) {
    const std::string bom = "\xEF\xBB\xBF";
    ContentFolder content(
        Files{{"build.json", bom + kBuild},
              {"scenes/Main.json", bom + R"J({"objects": [{"name": "A"}], "include": ["scenes/Part.json"]})J"},
              {"scenes/Part.json", bom + R"J({"objects": [{"name": "B"}]})J"},
              {"templates/Guard.json", bom + R"J({"object": {"name": "Guard"}})J"}});
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    ASSERT_TRUE(engine.scenes().loadNow("Main"));
    EXPECT_NE(engine.scene().find("/B"), nullptr);
    EXPECT_TRUE(content.library()->hasTemplate("Guard"));
    // Positions count from after the mark.
    ContentErrors errors;
    // The second comma is the fourth character of "[1,,]"; counting the three bytes of the mark
    // would give column 7.
    EXPECT_FALSE(content::parseJson(bom + "[1,,]", "x.json", errors));
    EXPECT_NE(errors.str().find("at line 1, column 4:"), std::string::npos) << errors.str();
    // Anywhere else it is no JSON.
    EXPECT_FALSE(content::parseJson(" " + bom + "{}", "x.json", errors));
}

TEST(ContentFiles, OutsideTextInAProblemIsCutAndEscaped) {
    // 1u << 20 is 1048576, the size the shortened key must still report.
    const std::string hugeKey(1u << 20, 'k');
    const std::string bomName = "\xEF\xBB\xBFGuard";
    const nlohmann::json doc = {
        {"objects",
         {{{"name", "A"}, {hugeKey, 1}},
          {{"template", bomName}},
          {{"name", "B"}, {"components", {{{"class", std::string("Test\0Class", 10)}}}}}}},
    };
    ContentFolder content(Files{{"build.json", kBuild}, {"scenes/Main.json", R"J({"objects": []})J"}});
    Engine engine;
    ASSERT_TRUE(content.open(engine));
    ContentErrors errors;
    // One build must report the problems of all three objects, so it may not stop at the first.
    // The explicit length 10 in the class name keeps the text after its zero byte, which would
    // otherwise end it at "Test".
    EXPECT_EQ(content.library()->buildSceneFrom(engine, doc, "test.json", "Test", 0, errors), nullptr);
    const std::string text = errors.str();
    EXPECT_LT(text.size(), 1000u) << "a 1 MB key shown whole";
    EXPECT_NE(text.find("test.json: /objects/0/kkkk"), std::string::npos) << text;
    EXPECT_NE(text.find(" (1048576 bytes in all)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(no template named "\u{FEFF}Guard")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(unknown class "Test\x00Class")"), std::string::npos) << text;
    // The zero byte may appear only as the four characters \x00; a raw one would cut the message
    // short wherever it is handled as a C string.
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace cb
