// Where a program finds its content: beside itself as installed, else where CELLBLOCK_CONTENT
// says, else (only inside its build tree) the source folder; and when nowhere, each place looked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/content/ContentLocator.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

const char* kBuild = R"J({"scenes": []})J";

// An installed tree, a folder for the variable, a build tree and its source, side by side.
struct Machine {
    test::ContentFolder scratch{{{"prefix/share/cellblock/content/build.json", kBuild},
                                 {"mine/build.json", kBuild},
                                 {"build/app/.keep", ""},
                                 {"source/content/build.json", kBuild}}};
    fs::path at(const char* name) const { return scratch.root() / name; }

    ContentLocator::Places installed() const { return places(at("prefix/bin/cellblock")); }
    ContentLocator::Places inBuildTree() const { return places(at("build/app/cellblock")); }
    ContentLocator::Places copiedElsewhere() const { return places(at("elsewhere/cellblock")); }

    ContentLocator::Places places(fs::path program) const {
        ContentLocator::Places p;
        p.program = std::move(program);
        p.besideProgram = "../share/cellblock/content";
        p.buildTree = at("build");
        p.sourceContent = at("source/content");
        return p;
    }
};

std::vector<std::string> hows(const ContentSearch& search) {
    std::vector<std::string> out;
    for (const auto& place : search.looked) out.push_back(place.how);
    return out;
}

TEST(ContentLocator, TakesTheFirstPlaceThatHoldsContentInTheProgramsOrder) {
    Machine m;
    struct Case {
        const char* what;
        ContentLocator::Places places;
        std::optional<std::string> variable;
        fs::path expected;
        std::vector<std::string> looked;
    };
    const Case cases[] = {
        {"installed, the variable unset",
         m.installed(),
         std::nullopt,
         m.at("prefix/share/cellblock/content"),
         {"beside the program"}},
        // An installed program plays its own content, whatever the environment was left saying.
        {"installed, the variable naming other content",
         m.installed(),
         m.at("mine").string(),
         m.at("prefix/share/cellblock/content"),
         {"beside the program"}},
        {"installed, the variable naming nothing",
         m.installed(),
         "/nonexistent/content",
         m.at("prefix/share/cellblock/content"),
         {"beside the program"}},
        {"in the build tree, the variable set",
         m.inBuildTree(),
         m.at("mine").string(),
         m.at("mine"),
         {"beside the program", "CELLBLOCK_CONTENT"}},
        {"in the build tree, the variable unset",
         m.inBuildTree(),
         std::nullopt,
         m.at("source/content"),
         {"beside the program", "CELLBLOCK_CONTENT", "the source folder"}},
        {"in the build tree, the variable empty",
         m.inBuildTree(),
         "",
         m.at("source/content"),
         {"beside the program", "CELLBLOCK_CONTENT", "the source folder"}},
        {"copied out of the build tree, the variable set",
         m.copiedElsewhere(),
         m.at("mine").string(),
         m.at("mine"),
         {"beside the program", "CELLBLOCK_CONTENT"}},
    };
    for (const Case& c : cases) {
        ContentLocator::Places places = c.places;
        places.variable = c.variable;
        const ContentSearch search = ContentLocator::search(places);
        EXPECT_TRUE(search.found()) << c.what << ": " << search.str();
        EXPECT_EQ(search.folder(), c.expected) << c.what;
        EXPECT_EQ(hows(search), c.looked) << c.what;
    }
}

TEST(ContentLocator, FindingNothingNamesEachPlaceLookedAndWhyItWasPassedOver) {
    Machine m;
    // Copied out of its build tree, the program has no claim on the source folder, so it is not
    // even looked at.
    ContentSearch search = ContentLocator::search(m.copiedElsewhere());
    EXPECT_FALSE(search.found());
    EXPECT_TRUE(search.folder().empty());
    EXPECT_EQ(search.str(), "no content folder was found in any place looked:\n  beside the program: \"" +
                                m.at("share/cellblock/content").string() +
                                "\": no such folder\n  CELLBLOCK_CONTENT: not set");

    // A variable that names no content ends the search: never the source's content instead.
    ContentLocator::Places told = m.inBuildTree();
    told.variable = m.at("source").string();
    search = ContentLocator::search(told);
    EXPECT_FALSE(search.found());
    EXPECT_EQ(hows(search), (std::vector<std::string>{"beside the program", "CELLBLOCK_CONTENT"}));
    EXPECT_EQ(search.looked.back().problem, "no build.json in it");

    // The source folder moved away from under a build tree.
    ContentLocator::Places moved = m.inBuildTree();
    moved.sourceContent = m.at("gone/content");
    search = ContentLocator::search(moved);
    EXPECT_FALSE(search.found());
    EXPECT_EQ(hows(search), (std::vector<std::string>{"beside the program", "CELLBLOCK_CONTENT", "the source folder"}));
    EXPECT_NE(search.str().find("the source folder: \"" + m.at("gone/content").string() + "\": no such folder"),
              std::string::npos)
        << search.str();

    // Without its own file, a program can tell neither what is beside it nor whether it is in its
    // build tree.
    ContentLocator::Places unknown = m.inBuildTree();
    unknown.program.reset();
    search = ContentLocator::search(unknown);
    EXPECT_FALSE(search.found());
    EXPECT_EQ(search.str(),
              "no content folder was found in any place looked:\n  beside the program: the program's own file cannot "
              "be told\n  CELLBLOCK_CONTENT: not set");
}

TEST(ContentLocator, AFolderServesAsContentOnlyWithAReadableBuildList) {
    test::ContentFolder scratch{{{"good/build.json", kBuild},
                                 {"empty/.keep", ""},
                                 {"a-file", "text"},
                                 {"listed-folder/build.json/.keep", ""},
                                 {"locked/build.json", kBuild}}};
    const fs::path root = scratch.root();
    std::error_code ec;
    fs::create_directory_symlink(root / "nowhere", root / "dangling", ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::pair<const char*, std::string> cases[] = {
        {"good", ""},
        {"missing", "no such folder"},
        {"dangling", "no such folder"},
        {"a-file", "not a folder"},
        {"empty", "no build.json in it"},
        {"listed-folder", "its build.json is not a file"},
    };
    for (const auto& [name, problem] : cases) EXPECT_EQ(ContentLocator::problemWith(root / name), problem) << name;

    // A build list the program may not read, and a folder it may not search; whoever may read
    // everything reads them regardless.
    if (::geteuid() != 0) {
        fs::permissions(root / "locked/build.json", fs::perms::none);
        EXPECT_EQ(ContentLocator::problemWith(root / "locked"), "its build.json cannot be read");
        fs::permissions(root / "locked", fs::perms::owner_read);
        EXPECT_EQ(ContentLocator::problemWith(root / "locked"), "cannot be read (Permission denied)");
        fs::permissions(root / "locked", fs::perms::owner_all);
    }
}

TEST(ContentLocator, ThisProgramInItsBuildTreeFindsTheSourceContent) {
    const ContentLocator::Places places = ContentLocator::ofThisProgram();
    ASSERT_TRUE(places.program.has_value());
    EXPECT_EQ(places.besideProgram, fs::path("../share/cellblock/content"));
    ContentLocator::Places unset = places;
    unset.variable.reset();
    const ContentSearch search = ContentLocator::search(unset);
    EXPECT_EQ(search.folder(), fs::path(CELLBLOCK_SOURCE_DIR) / "content") << search.str();
}

}  // namespace
}  // namespace cb
