// The layer table holds: each game folder includes only what it may, the folders inside
// platform/ never include each other in a circle, and no files do. A break is named by file, line
// and rule.
#include <gtest/gtest.h>

#include "tests/layers/LayerRules.h"

namespace cb::test {
namespace {

// One problem to a line, for the failure messages; evaluated only when a check fails, since it
// stands behind the << of the assertion.
std::string listed(const std::vector<LayerProblem>& problems) {
    std::string out;
    for (const LayerProblem& p : problems) out += p.str() + "\n";
    return out;
}

// Runs both checks over the real checkout, so a forbidden include anywhere in the scanned folders
// fails here, with each break listed.
TEST(Layers, EveryIncludeOfTheEngineAndTheGameKeepsToTheTable) {
    const std::vector<SourceFile> sources = readLayerSources(CELLBLOCK_SOURCE_DIR);
    // readLayerSources stays silent about missing folders, and an empty list would pass both
    // checks below. The floor of 100 files turns a wrong path into a failure.
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << CELLBLOCK_SOURCE_DIR;
    const auto problems = checkLayers(sources);
    EXPECT_TRUE(problems.empty()) << listed(problems);
    const auto circles = checkIncludeCircles(sources);
    EXPECT_TRUE(circles.empty()) << listed(circles);
}

// One file checked by itself, with the exact report expected from it.
struct IncludeCase {
    const char* file;
    const char* text;
    const char* problem;  // what the report reads; null: nothing to report
};

// The included files are never supplied: a path that begins with a project folder is judged by its
// text alone.
TEST(Layers, AnIncludeAcrossTheTableIsNamedWithItsFileLineAndRule) {
    // The cases cover blank lines in the line count, spaces around the '#', angle brackets
    // (reported in quotes all the same), a project folder without a row of its own, commented-out
    // includes, library headers, and SceneAssembly.h from both sides of its rule.
    const IncludeCase cases[] = {
        {"mission/Director.cpp", "#include <vector>\n\n#include \"frontend/Splash.h\"\n",
         "mission/Director.cpp:3: #include \"frontend/Splash.h\" breaks the rule: mission/ includes platform/ only"},
        {"mission/Director.cpp", "#include \"platform/core/Engine.h\"\n#include \"mission/Other.h\"\n", nullptr},
        {"platform/core/Engine.cpp", "  #  include <mission/GlobalScripts.h>\n",
         "platform/core/Engine.cpp:1: #include \"mission/GlobalScripts.h\" breaks the rule: platform/ includes "
         "platform/ only"},
        {"platform/ui/Button.cpp", "#include \"app/GameHost.h\"\n",
         "platform/ui/Button.cpp:1: #include \"app/GameHost.h\" breaks the rule: platform/ includes platform/ only"},
        {"frontend/Shop.cpp", "#include \"mission/GlobalScripts.h\"\n#include \"platform/ui/Button.h\"\n", nullptr},
        {"level/Door.cpp", "#include \"combat/Health.h\"\n",
         "level/Door.cpp:1: #include \"combat/Health.h\" breaks the rule: level/ includes platform/ and mission/ only"},
        {"vehicles/Map.h", "#pragma once\n#include \"frontend/Constants.h\"\n",
         "vehicles/Map.h:2: #include \"frontend/Constants.h\" breaks the rule: vehicles/ includes platform/ and "
         "mission/ only"},
        {"combat/Fist.cpp", "// #include \"vehicles/Car.h\" was here\n/* #include \"level/Door.h\" */\n", nullptr},
        {"combat/Fist.cpp", "#include <nlohmann/json.hpp>\n#include \"btBulletDynamicsCommon.h\"\n", nullptr},
        {"mission/Director.cpp", "#include \"platform/core/SceneAssembly.h\"\n",
         "mission/Director.cpp:1: #include \"platform/core/SceneAssembly.h\" breaks the rule: "
         "platform/core/SceneAssembly.h is for platform/ only (the game loads scenes through the scene manager)"},
        {"platform/content/SceneBuilder.h", "#include \"platform/core/SceneAssembly.h\"\n", nullptr},
    };
    for (const IncludeCase& c : cases) {
        // Names the failing case by its source text, as all cases share the same assertions.
        SCOPED_TRACE(c.text);
        const auto problems = checkLayers({{c.file, c.text}});
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << listed(problems);
            continue;
        }
        // Guards the index below. A failed ASSERT leaves the whole test, so the cases after it do
        // not run.
        ASSERT_EQ(problems.size(), 1u) << listed(problems);
        EXPECT_EQ(problems[0].str(), c.problem);
    }
}

TEST(Layers, AnIncludeWithoutAFolderIsTheFileBesideItOrALibraryHeader) {
    // "Splash.h" exists in frontend/ but not beside Director.cpp. Names are not searched for
    // across folders, so it counts as a library header and breaks nothing.
    const std::vector<SourceFile> files{
        {"mission/Director.cpp", "#include \"Director.h\"\n#include \"Splash.h\"\n"},
        {"mission/Director.h", ""},
        {"frontend/Splash.h", ""},
    };
    EXPECT_TRUE(checkLayers(files).empty()) << "a name with no file beside it is some library's header";
    // Gun.h leads to platform/ui, and Image.h leads back through "../". Only if that path is
    // normalised to platform/kits/fps/Gun.h do the two arrows close a cycle.
    const std::vector<SourceFile> upwards{
        {"platform/kits/fps/Gun.cpp", "#include \"Gun.h\"\n"},
        {"platform/kits/fps/Gun.h", "#include \"platform/ui/Image.h\"\n"},
        {"platform/ui/Image.h", "#include \"../kits/fps/Gun.h\"\n"},
    };
    const auto problems = checkLayers(upwards);
    ASSERT_EQ(problems.size(), 1u) << "a relative path is followed where it leads";
    // The report starts from the smaller unit, "platform/kits/fps" before "platform/ui", hence
    // Gun.h and not Image.h.
    EXPECT_EQ(problems[0].file, "platform/kits/fps/Gun.h");
}

TEST(Layers, ACircleBetweenPlatformFoldersIsNamedWithEveryIncludeThatClosesIt) {
    // The core and prefs folders form a cycle although no files do: Engine.h includes PrefStore.h,
    // but it is PrefStore.cpp that includes Log.h. The two kits form the second cycle, which shows
    // that each kit is its own unit. The arrows to ui and on to core lead nowhere back, so they
    // add no report.
    const std::vector<SourceFile> files{
        {"platform/core/Engine.h", "#pragma once\n#include \"platform/prefs/PrefStore.h\"\n"},
        {"platform/core/Log.h", "#pragma once\n"},
        {"platform/prefs/PrefStore.cpp", "#include \"platform/core/Log.h\"\n"},
        {"platform/kits/fps/Gun.h", "#include \"platform/kits/vehicle/Car.h\"\n#include \"platform/ui/Image.h\"\n"},
        {"platform/kits/vehicle/Car.cpp", "#include \"platform/ui/Image.h\"\n"},
        {"platform/kits/vehicle/Car.h", "#include \"platform/kits/fps/Gun.h\"\n"},
        {"platform/ui/Image.h", "#include \"platform/core/Log.h\"\n"},
    };
    const auto problems = checkLayers(files);
    // Reports follow the sorted order of the units, so core comes before kits/fps and the indexes
    // below are fixed.
    ASSERT_EQ(problems.size(), 2u) << listed(problems);
    EXPECT_EQ(problems[0].str(),
              "platform/core/Engine.h:2: #include \"platform/prefs/PrefStore.h\" breaks the rule: inside platform/, "
              "no cycles between its folders (core -> prefs -> core; platform/prefs/PrefStore.cpp:1 #include "
              "\"platform/core/Log.h\")");
    EXPECT_EQ(problems[1].str(),
              "platform/kits/fps/Gun.h:1: #include \"platform/kits/vehicle/Car.h\" breaks the rule: inside "
              "platform/, no cycles between its folders (kits/fps -> kits/vehicle -> kits/fps; "
              "platform/kits/vehicle/Car.h:1 #include \"platform/kits/fps/Gun.h\")");

    // Content and core are each reached by more than one way, but no arrow leads back up. Meeting
    // a folder twice must not be taken for a cycle.
    const std::vector<SourceFile> chain{
        {"platform/ui/Image.h", "#include \"platform/core/Log.h\"\n#include \"platform/content/Resources.h\"\n"},
        {"platform/content/Resources.h", "#include \"platform/core/Log.h\"\n"},
        {"platform/audio/Source.h", "#include \"platform/ui/Image.h\"\n#include \"platform/content/Resources.h\"\n"},
    };
    EXPECT_TRUE(checkLayers(chain).empty()) << "folders that include downwards only";
}

TEST(Layers, FilesThatIncludeEachOtherInACircleAreNamedWithEveryIncludeThatClosesIt) {
    // Three circles of different length: two files in level/, one file that includes itself in
    // mission/, and three files in platform/content. The last lies within a single unit, where the
    // folder graph of checkLayers has no arrow. Library.cpp leads into that circle but is no part
    // of it, as nothing includes it.
    const std::vector<SourceFile> files{
        {"platform/content/Library.cpp", "#include \"platform/content/Library.h\"\n"},
        {"platform/content/Library.h", "#pragma once\n#include \"platform/content/Builder.h\"\n"},
        {"platform/content/Builder.h", "#pragma once\n#include \"Reader.h\"\n"},
        {"platform/content/Reader.h", "#pragma once\n\n#include \"platform/content/Library.h\"\n"},
        {"mission/Rules.h", "#pragma once\n#include \"mission/Rules.h\"\n"},
        {"level/Door.h", "#pragma once\n#include \"level/Gate.h\"\n"},
        {"level/Gate.h", "#pragma once\n#include \"level/Door.h\"\n"},
    };
    const auto problems = checkIncludeCircles(files);
    // Sorted by smallest file: Door.h, Rules.h, Builder.h. Gate.h, Library.h and Reader.h add no
    // reports of their own, being already named in a circle.
    ASSERT_EQ(problems.size(), 3u) << listed(problems);
    EXPECT_EQ(problems[0].str(),
              "level/Door.h:2: #include \"level/Gate.h\" breaks the rule: no files include each other in a circle "
              "(level/Door.h -> level/Gate.h -> level/Door.h; level/Gate.h:2 #include \"level/Door.h\")");
    EXPECT_EQ(problems[1].str(),
              "mission/Rules.h:2: #include \"mission/Rules.h\" breaks the rule: no files include each other in a "
              "circle (mission/Rules.h -> mission/Rules.h)");
    // The include is quoted as written, "Reader.h", while the circle shows the full path it was
    // resolved to.
    EXPECT_EQ(problems[2].str(),
              "platform/content/Builder.h:2: #include \"Reader.h\" breaks the rule: no files include each other in a "
              "circle (platform/content/Builder.h -> platform/content/Reader.h -> platform/content/Library.h -> "
              "platform/content/Builder.h; platform/content/Reader.h:3 #include \"platform/content/Library.h\"; "
              "platform/content/Library.h:2 #include \"platform/content/Builder.h\")");

    // Treating a source and its header as one node would make Library and Builder a circle here.
    // Each file is its own node, and nothing includes the two .cpp files, so no way leads back to
    // them.
    const std::vector<SourceFile> pairs{
        {"platform/content/Library.cpp", "#include \"platform/content/Library.h\"\n#include \"Builder.h\"\n"},
        {"platform/content/Library.h", "#pragma once\n"},
        {"platform/content/Builder.cpp", "#include \"platform/content/Builder.h\"\n#include \"Library.h\"\n"},
        {"platform/content/Builder.h", "#pragma once\n#include \"Json.h\"\n"},
        {"platform/content/Json.h", "#pragma once\n"},
    };
    EXPECT_TRUE(checkIncludeCircles(pairs).empty())
        << "two sources that use each other's headers are no circle of files";
}

}  // namespace
}  // namespace cb::test
