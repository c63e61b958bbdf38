// Content that would never finish building or playing: a template inside itself, a spawner that
// spawns its own template, files included over and over, templates that multiply. Each is refused
// where it is written, or stopped at a bound, and never takes the program down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/BuildBudget.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::ContentFolder;
using test::Files;

// Lists the one scene, "Main", that buildMain and the spawning test ask for by name.
const char* kBuild = R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J";

// Wraps an object's JSON as the text of a template file. This wrapper is why the problems located
// in templates have paths that start with "/object".
std::string templ(const std::string& object) { return R"J({"object": )J" + object + "}"; }

// An NPC spawner naming `spawned`, as the kit registers it.
std::string spawnerOf(const std::string& spawned) {
    // Gives one entry for a "components" list, not a whole object. The name goes into the JSON as
    // it is, with no escaping, so it has to be a plain template name.
    return R"J({"class": "NpcSpawnPoint", "npcTemplate": ")J" + spawned + R"J("})J";
}

// Takes the files by value, so a case's own map stays as it was and can be used for a second run.
// emplace does not replace an entry that is already there: files that bring their own "build.json"
// or main scene keep them.
Files withBuild(Files files, const std::string& mainScene = R"J({"objects": []})J") {
    files.emplace("build.json", kBuild);
    files.emplace("scenes/Main.json", mainScene);
    return files;
}

// Holds the problems as plain strings, so they can still be read after the folder, engine and
// error list they came from are gone.
struct Checked {
    std::vector<std::string> problems;
    // Searches inside each problem, so a test may give just the part of the text it is sure of.
    // Where nothing else may be reported, the test checks the number of problems as well.
    bool has(const std::string& text) const {
        for (const auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    }
    // Joins the problems one to a line, for the message of a failed check.
    std::string all() const {
        std::string out;
        for (const auto& p : problems) out += p + "\n";
        return out;
    }
};

// What `cellblock validate` reports for these files.
Checked validate(const Files& files) {
    ContentFolder folder(files);
    Engine engine;
    Checked out;
    LogCapture quiet;
    if (!folder.open(engine)) return out;
    const ContentErrors errors = folder.library()->validateAll(engine);
    for (const auto& e : errors.all()) out.problems.push_back(e.str());
    return out;
}

// What building the scene reports (as `play` does), and whether it built.
Checked buildMain(const Files& files, bool& built) {
    ContentFolder folder(files);
    Engine engine;
    Checked out;
    // Cleared before the first return, so a folder that does not open counts as a scene that was
    // not built. The callers pass in true, which shows that a false was set here.
    built = false;
    LogCapture quiet;
    if (!folder.open(engine)) return out;
    ContentErrors errors;
    // Just the pointer is tested and the scene is dropped at once. It is never made the engine's
    // scene, so these cases are about building and not about what the objects do when they start.
    built = folder.library()->buildScene(engine, "Main", 0, errors) != nullptr;
    for (const auto& e : errors.all()) out.problems.push_back(e.str());
    return out;
}

// A ring of instances can never be fully expanded, so it has to be found while the templates are
// followed. The problem is placed at the reference that closes the ring: with A holding B and B
// holding A, that is the child in B.json, and the text gives the whole way round, "A -> B -> A".
TEST(ContentBounds, ATemplateThatInstancesItselfIsRefusedWithItsRingOfTemplates) {
    struct Case {
        const char* what;
        Files templates;
        std::string problem;
    };
    const Case cases[] = {
        {"its own root",
         {{"templates/Self.json", templ(R"J({"template": "Self"})J")}},
         R"(templates/Self.json: /object/template: the template "Self" instances itself (Self -> Self))"},
        {"a child",
         {{"templates/Self.json", templ(R"J({"name": "Self", "children": [{"name": "Arm"}, {"template": "Self"}]})J")}},
         R"(templates/Self.json: /object/children/1/template: the template "Self" instances itself (Self -> Self))"},
        {"through another",
         {{"templates/A.json", templ(R"J({"name": "A", "children": [{"template": "B"}]})J")},
          {"templates/B.json", templ(R"J({"name": "B", "children": [{"template": "A", "name": "Again"}]})J")}},
         R"(templates/B.json: /object/children/0/template: the template "A" instances itself (A -> B -> A))"},
    };
    // The scene needs the template's name, which is cut out of its path: "templates/" is 10
    // characters and ".json" is 5, so "templates/Self.json", 19 long, leaves 4 characters from
    // position 10, "Self".
    for (const Case& c : cases) {
        const Checked checked = validate(withBuild(c.templates));
        EXPECT_TRUE(checked.has(c.problem)) << c.what << ":\n" << checked.all();
        // A scene placing the first template is refused the same way, and not built at all.
        const std::string first = c.templates.begin()->first.substr(10, c.templates.begin()->first.size() - 15);
        bool built = true;
        const Checked scene =
            buildMain(withBuild(c.templates, R"J({"objects": [{"template": ")J" + first + R"J("}]})J"), built);
        EXPECT_FALSE(built) << c.what;
        EXPECT_TRUE(scene.has("instances itself")) << c.what << ":\n" << scene.all();
    }
}

TEST(ContentBounds, TemplatesUsedTwiceOrChainedAreNoCycleButChainsAreBounded) {
    // A template used twice side by side, and inside another template, is no cycle.
    Files shared = {
        {"templates/Wheel.json", templ(R"J({"name": "Wheel"})J")},
        {"templates/Car.json",
         templ(R"J({"name": "Car", "children": [{"template": "Wheel"}, {"template": "Wheel"}]})J")},
    };
    // Two cars of two wheels and a loose wheel place Wheel five times, but never inside itself.
    // Being used again is fine; a template is refused when it is met while its own expansion is
    // still going on.
    const std::string main = R"J({"objects": [{"template": "Car"}, {"template": "Car"}, {"template": "Wheel"}]})J";
    EXPECT_TRUE(validate(withBuild(shared, main)).problems.empty()) << validate(withBuild(shared, main)).all();

    // A chain of templates each holding the next, deeper than any scene needs.
    Files chain;
    // The last link is a plain object, so the chain does end and holds no ring. That leaves its
    // depth, eight links past the bound, as the reason to refuse it.
    const int links = content_limits::kMaxTemplateNesting + 8;
    for (int i = 0; i < links; ++i)
        chain["templates/T" + std::to_string(i) + ".json"] =
            templ(i + 1 < links ? R"J({"template": "T)J" + std::to_string(i + 1) + R"J("})J" : R"J({"name": "End"})J");
    bool built = true;
    const Checked scene = buildMain(withBuild(chain, R"J({"objects": [{"template": "T0"}]})J"), built);
    EXPECT_FALSE(built);
    // The message shortens the chain to its ends, and the text looked for stops at "T", so the
    // test does not depend on the number of the template where the build gave up.
    EXPECT_TRUE(scene.has("templates instance one another more than " +
                          std::to_string(content_limits::kMaxTemplateNesting) + " deep (T0 -> ... -> T"))
        << scene.all();
}

// Unlike a template that instances itself, such a template can be built: the copies come when the
// spawner runs. A scene with one even loads, as the next test shows, so these cases go through
// validate and not through buildMain.
TEST(ContentBounds, ATemplateWhoseCopiesSpawnItAgainIsASpawnCycle) {
    struct Case {
        const char* what;
        Files templates;
        std::string problem;  // empty: no problem
    };
    // The ring names the templates that are spawned, not the ones that merely hold a spawner:
    // Guard holds Post, whose spawner names Guard, and the text is "Guard -> Guard". In the Room
    // case the instance's "set" replaces Post's harmless "Npc", so the problem is placed at the
    // "set" and not in Post.json.
    const Case cases[] = {
        {"a spawn point inside the template it spawns",
         {{"templates/Npc.json", templ(R"J({"name": "Npc", "components": [)J" + spawnerOf("Npc") + "]}")}},
         "templates/Npc.json: /object/components/0/npcTemplate: a spawn cycle: Npc -> Npc"},
        {"two templates spawning each other",
         {{"templates/A.json", templ(R"J({"name": "A", "components": [)J" + spawnerOf("B") + "]}")},
          {"templates/B.json",
           templ(R"J({"name": "B", "children": [{"name": "Post", "components": [)J" + spawnerOf("A") + "]}]}")}},
         "templates/B.json: /object/children/0/components/0/npcTemplate: a spawn cycle: A -> B -> A"},
        {"a spawner in a template the spawned one holds",
         {{"templates/Guard.json", templ(R"J({"name": "Guard", "children": [{"template": "Post"}]})J")},
          {"templates/Post.json", templ(R"J({"name": "Post", "components": [)J" + spawnerOf("Guard") + "]}")}},
         "templates/Post.json: /object/components/0/npcTemplate: a spawn cycle: Guard -> Guard"},
        {"an instance told to spawn the template holding it",
         {{"templates/Room.json", templ(R"J({"name": "Room", "children": [{"template": "Post",
                                        "set": {"NpcSpawnPoint": {"npcTemplate": "Room"}}}]})J")},
          {"templates/Post.json", templ(R"J({"name": "Post", "components": [)J" + spawnerOf("Npc") + "]}")},
          {"templates/Npc.json", templ(R"J({"name": "Npc"})J")}},
         "templates/Room.json: /object/children/0/set/NpcSpawnPoint/npcTemplate: a spawn cycle: Room -> Room"},
        {"spawners that end",
         {{"templates/Post.json", templ(R"J({"name": "Post", "components": [)J" + spawnerOf("Npc") + "]}")},
          {"templates/Npc.json", templ(R"J({"name": "Npc", "children": [{"template": "Gun"}]})J")},
          {"templates/Gun.json", templ(R"J({"name": "Gun"})J")}},
         ""},
    };
    for (const Case& c : cases) {
        const Checked checked = validate(withBuild(c.templates));
        if (c.problem.empty()) {
            EXPECT_TRUE(checked.problems.empty()) << c.what << ":\n" << checked.all();
            continue;
        }
        EXPECT_TRUE(checked.has(c.problem)) << c.what << ":\n" << checked.all();
        // The ring of A and B can be entered from either template, so this also checks that it is
        // not reported once for each.
        EXPECT_EQ(checked.problems.size(), 1u) << c.what << ": one cycle, one problem\n" << checked.all();
    }
}

TEST(ContentBounds, SpawningStopsAtTheBoundWithOneLogLine) {
    // Content that slipped past `validate`: every copy spawns three more as it starts.
    ContentFolder folder(
        withBuild({{"templates/Npc.json", templ(R"J({"name": "Npc", "components": [)J" + spawnerOf("Npc") + "]}")}},
                  R"J({"objects": [{"template": "Npc"}]})J"));
    Engine engine;
    ASSERT_TRUE(folder.open(engine));
    // Set up before the load, since copies may already be spawned, and the refusal logged, while
    // the scene loads.
    LogCapture log;
    ASSERT_TRUE(engine.scenes().loadNow("Main"));
    for (int i = 0; i < 3; ++i) engine.runFrame();
    const std::size_t objects = engine.scene().objectCount();
    EXPECT_GE(objects, content_limits::kMaxSpawnedSceneObjects);
    EXPECT_LE(objects, content_limits::kMaxSpawnedSceneObjects + 1);  // one object a copy
    // Many spawners are refused once the scene is full, but the log must not get a line for each.
    EXPECT_EQ(log.count("no more are spawned"), 1u);
    // The number is written out here, while the checks above use kMaxSpawnedSceneObjects: whoever
    // changes the constant has to change this text too.
    EXPECT_TRUE(log.contains(
        R"(the scene "Main" holds 100000 objects: no more are spawned (first refused: templates/Npc.json))"));
    // A spawn asked for by hand is refused too, quietly now.
    EXPECT_EQ(folder.library()->spawn(engine, "Npc", nullptr, {}, Quat::identity()), nullptr);
    EXPECT_EQ(log.count("no more are spawned"), 1u);
}

TEST(ContentBounds, IncludeAndInstanceBombsStopAtTheBoundWithALocatedError) {
    const std::string objectsBound =
        "the scene makes more than " + std::to_string(content_limits::kMaxBuildObjects) + " objects";
    // Eleven small files, each with an object and including the next four times.
    Files includes;
    // Each level has four times the files of the one before, so b0 to b10 come to 1 + 4 + 16 + ...
    // + 4^10 = 1,398,101 objects from eleven short files. The last one includes nothing, so there
    // is no ring and the count has to stop it.
    for (int i = 0; i < 11; ++i) {
        std::string next = "\"scenes/bomb/b" + std::to_string(i + 1) + ".json\"";
        includes["scenes/bomb/b" + std::to_string(i) + ".json"] =
            R"J({"objects": [{"name": "O"}], "include": [)J" +
            (i < 10 ? next + "," + next + "," + next + "," + next : "") + "]}";
    }
    // Ten templates, each holding four of the next.
    Files instances;
    // The same growth through templates: T0 to T9 make (4^10 - 1) / 3 = 349,525 objects. The
    // nesting is just ten deep, so the bound on objects is the one expected, not the one on depth.
    for (int i = 0; i < 10; ++i) {
        std::string next = R"J({"template": "T)J" + std::to_string(i + 1) + "\"}";
        instances["templates/T" + std::to_string(i) + ".json"] = templ(
            R"J({"name": "T", "children": [)J" + (i < 9 ? next + "," + next + "," + next + "," + next : "") + "]}");
    }
    instances["templates/T10.json"] = templ(R"J({"name": "T"})J");
    // One large file of no objects, included until the bytes run out.
    const std::string padding(3u << 20, ' ');
    // Eight entries of the same file. They are enough while kMaxIncludedBytes is below eight times
    // its 3,145,743 bytes, which is 25,165,944; a higher limit needs more entries here.
    std::string many;
    for (int i = 0; i < 8; ++i) many += std::string(i ? "," : "") + "\"scenes/Big.json\"";
    // The 15 is the JSON around the padding, 14 characters before it and the closing brace. The
    // quotient is how many whole files fit, and so also the index, counted from 0, of the first
    // that does not: a limit of 16,777,216 would give 5, with entries 0 to 4 accepted and
    // "/include/5" refused.
    const std::size_t fit = content_limits::kMaxIncludedBytes / (padding.size() + 15);

    struct Case {
        const char* what;
        Files files;
        std::string main;
        std::string problem;
    };
    const Case cases[] = {
        {"includes", includes, R"J({"objects": [], "include": ["scenes/bomb/b0.json"]})J", objectsBound},
        {"instances", instances, R"J({"objects": [{"template": "T0"}]})J", objectsBound},
        {"bytes",
         {{"scenes/Big.json", R"J({"objects": [])J" + padding + "}"}},
         R"J({"objects": [], "include": [)J" + many + "]}",
         "scenes/Main.json: /include/" + std::to_string(fit) + ": the included files come to more than " +
             std::to_string(content_limits::kMaxIncludedBytes) + " bytes with this one"},
    };
    for (const Case& c : cases) {
        bool built = true;
        const Checked scene = buildMain(withBuild(c.files, c.main), built);
        EXPECT_FALSE(built) << c.what;
        EXPECT_TRUE(scene.has(c.problem)) << c.what << ":\n" << scene.all();
        // The bound is hit deep inside nested includes or instances. One problem means that the
        // levels above it stop as well, without adding their own or going on to their next entry.
        EXPECT_EQ(scene.problems.size(), 1u) << c.what << ": reported once\n" << scene.all();
    }
}

// Small files whose every entry costs something: each is stopped by the build's one budget where
// it runs out, with one located problem, instead of running out of memory.
TEST(ContentBounds, WhatEachEntryInstanceAndTextCostsIsChargedToOneBudget) {
    // 1,048,576 letters that need no escaping in JSON. Copied 20,000 times, as in the cases below,
    // they would take about 21 GB.
    const std::string megabyte(1u << 20, 'x');
    const std::string budget = content::BuildBudget::refusal();
    struct Case {
        const char* what;
        Files files;
        std::string main;
        std::string where;  // the start of the one problem
    };
    // The cost is in what a few bytes of content ask for: 9,000 movers that each list 20,000
    // children make 180 million entries, and 20,000 objects that each declare 10,000 cues make 200
    // million. Inside a repeat the location says "each" and gives no copy number, so it is the
    // same wherever in the run the budget ends.
    const Case cases[] = {
        {"lists of the children of a large object",
         {},
         R"J({"objects": [{"name": "Big", "children": [{"repeat": 20000, "each": {"name": "c"}}]},
            {"repeat": 9000, "each": {"name": "m", "components": [{"class": "MarkerMover", "markers": "/Big/*"}]}}]})J",
         "scenes/Main.json: /objects/1/each/components/0/markers: "},
        {"declared sizes",
         {},
         R"J({"objects": [{"repeat": 20000, "each": {"name": "c", "components": [{"class": "CutScene", "cues": {"size": 10000}}]}}]})J",
         "scenes/Main.json: /objects/0/each/components/0/cues: "},
        {"a large template instanced by a repeat",
         {{"templates/Big.json",
           templ(R"J({"name": "B", "components": [{"class": "Text", "text": ")J" + megabyte + R"J("}]})J")}},
         R"J({"objects": [{"repeat": 20000, "each": {"template": "Big"}}]})J",
         "templates/Big.json: /object/components/0/text: "},
        {"a large template with parameters, copied for each instance",
         {{"templates/Big.json",
           R"J({"parameters": {"n": 0}, "object": {"name": "B${n}", "components": [{"class": "Text", "text": ")J" +
               megabyte + R"J("}]}})J"}},
         R"J({"objects": [{"repeat": 20000, "as": "i", "each": {"template": "Big", "with": {"n": "${i}"}}}]})J",
         "templates/Big.json: /object/components/0/text: "},
        {"a large text repeated in one field",
         {},
         R"J({"objects": [{"name": "T", "components": [{"class": "CutScene", "cues": {"repeat": 20000, "each": {"at": 1, "do": ")J" +
             megabyte + R"J("}}}]}]})J",
         "scenes/Main.json: /objects/0/components/0/cues/each/do: "},
    };
    for (const Case& c : cases) {
        bool built = true;
        const Checked scene = buildMain(withBuild(c.files, c.main), built);
        EXPECT_FALSE(built) << c.what;
        // An ASSERT, because the next check reads problems[0]. The message is cut to 2,000
        // characters, as a failure here could mean a very long list of problems.
        ASSERT_EQ(scene.problems.size(), 1u) << c.what << ": reported once\n" << scene.all().substr(0, 2000);
        // Compared as a whole, not searched: the place must be exact, and the rest must be the
        // budget's own refusal text and nothing more.
        EXPECT_EQ(scene.problems[0], c.where + budget) << c.what;
    }
}

}  // namespace
}  // namespace cb
