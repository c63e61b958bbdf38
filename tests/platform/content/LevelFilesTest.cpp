// What a level author writes: instances changed by path, template parameters, repeat blocks,
// files placed under an object that fill list entries by index, children as a list, records,
// class checks, and every one of them refused where it is misused.
#include <gtest/gtest.h>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/SchemaExport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using nlohmann::json;
using test::Files;

// Exercises the content format through one registered component, TestDirector, whose fields cover
// lists of references, texts and integers, plain values and a record within a record. A Level puts
// the test's files in a folder and opens it with an engine; a test then builds a scene from text
// with build(), loads Main through the engine, or validates the folder. Good content is checked by
// finding objects by path and reading their Director fields. Bad content is checked by a null
// scene and a message holding the file and pointer of the fault. Each test asserts `opened` before
// it uses the library.
struct Tuning {
    int depth = 0;
};
// Read from a nested JSON object. The reference inside it resolves like one directly on the
// component, so `./Start` in a fill is found from the object that the level file places.
struct Settings {
    float speed = 1;
    Ref<SceneObject> marker;
    Tuning tuning;
};

// Plays two parts in these tests: on one object it is the owner of lists that other files fill,
// and on others it merely carries a count or a label that shows which values arrived.
class Director : public Component {
public:
    std::vector<Ref<SceneObject>> Levels, PlayerPositions, lines;
    std::vector<std::string> storyOfLevel;
    std::vector<int> EnemiesToKill;
    int count = 0;
    std::string label;
    Settings settings;
};

// Runs during static initialisation, so the class is known before the first test opens a folder.
// Content files use the registered name TestDirector, not the C++ name, and misspelled or missing
// components are reported with it.
const bool registered = registerClass<Director>("TestDirector", [](auto& c) {
    c.field("Levels", &Director::Levels)
        .field("PlayerPositions", &Director::PlayerPositions)
        .field("lines", &Director::lines)
        .field("storyOfLevel", &Director::storyOfLevel)
        .field("EnemiesToKill", &Director::EnemiesToKill)
        .field("count", &Director::count)
        .field("label", &Director::label);
    // Nested records are declared by nested callbacks, each naming the fields of its own struct.
    // The names given here are also what the refusal of an unknown key lists: speed, marker,
    // tuning.
    c.record("settings", &Director::settings, [](auto& r) {
        r.field("speed", &Settings::speed).field("marker", &Settings::marker);
        r.record("tuning", &Settings::tuning, [](auto& t) { t.field("depth", &Tuning::depth); });
    });
    // The path given to problem() is relative to the component: for entry 1 it is `Levels/1`,
    // which is reported as /objects/1/components/0/Levels/1 in the validate test. Plain loading
    // does not fail on it, as the level file test loads a scene with Levels[1] and Levels[3]
    // empty.
    c.check([](const Director& d, CheckContext& ctx) {
        for (std::size_t i = 0; i < d.Levels.size(); ++i)
            if (!d.Levels[i])
                ctx.problem("Levels/" + std::to_string(i), "level " + std::to_string(i) + " has no group");
    });
});

const char* kBuild = R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J";

// A folder with a build list, opened; `build` makes a scene from a document as if it were Main.
struct Level {
    test::ContentFolder folder;
    Engine engine;
    ContentErrors errors;
    bool opened = false;
    // The folder has to be written before open() can read it, which the initialiser and the body
    // keep in that order. A failed open is recorded in `opened` and not thrown, so a test must
    // check it before calling build().
    explicit Level(Files files) : folder(withBuild(std::move(files))) { opened = folder.open(engine); }
    // The build list names scenes/Main.json, so a test that brings no Main gets an empty one.
    // emplace() keeps a build.json that the test supplies itself.
    static Files withBuild(Files files) {
        files.emplace("build.json", kBuild);
        if (!files.count("scenes/Main.json")) files.emplace("scenes/Main.json", R"J({"objects": []})J");
        return files;
    }
    // Returns null both for text that does not parse and for a scene that is refused; the reason
    // is in `errors`. That list is not cleared here, so a second call on the same Level adds to
    // what the first one left. The document is reported as scenes/Main.json even when a different
    // Main lies in the folder.
    std::unique_ptr<Scene> build(const std::string& text) {
        auto doc = content::parseJson(text, "scenes/Main.json", errors);
        if (!doc) return nullptr;
        return folder.library()->buildSceneFrom(engine, *doc, "scenes/Main.json", "Main", 0, errors);
    }
};

// The order and names of the children matter to the misuse cases, whose messages list them as
// "Label, Lock, Highlight". Label and the root both carry a TestDirector, while Icon has no
// component, so a path to a missing component can be tried on it.
const char* kLevelTemplate = R"J({"object": {"name": "Level", "components": [{"class": "TestDirector"}], "children": [
    {"name": "Label", "components": [{"class": "TestDirector", "label": "?"}]},
    {"name": "Lock", "active": true, "children": [{"name": "Icon"}]},
    {"name": "Highlight", "active": false}]}})J";

TEST(LevelFiles, AnInstanceChangesTheObjectsOfItsTemplateByPath) {
    Level l(Files{{"templates/Level.json", kLevelTemplate}});
    ASSERT_TRUE(l.opened);
    // A key in `set` is an object path, a path with `:Class`, or a bare class name for the
    // instance's root. Paths use the template's names: `Lock/Icon` is found although the same
    // block renames Lock to Open. Values under a path may also add children and components.
    auto scene = l.build(R"J({"objects": [
      {"template": "Level", "name": "Level 1", "components": [{"class": "TestDirector", "count": 9}],
       "set": {"Lock": {"active": false, "name": "Open", "position": [1, 2, 3]},
               "Label:TestDirector": {"label": "1"},
               "Lock/Icon": {"tag": "Icon", "TestDirector": {"count": 1}, "components": [{"class": "TestDirector"}]},
               "Highlight": {"children": [{"name": "Glow"}], "scale": [2, 2, 2]},
               "TestDirector": {"count": 4}}}]})J");
    ASSERT_TRUE(scene) << l.errors.str();
    SceneObject* level = scene->find("/Level 1");
    ASSERT_TRUE(level);
    EXPECT_FALSE(scene->find("/Level 1/Open")->activeSelf());
    EXPECT_EQ(scene->find("/Level 1/Open")->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(scene->find("/Level 1/Label")->getComponent<Director>()->label, "1");
    EXPECT_EQ(scene->find("/Level 1/Open/Icon")->tag(), "Icon");
    EXPECT_EQ(scene->find("/Level 1/Open/Icon")->getComponent<Director>()->count, 1);  // added, then set
    EXPECT_TRUE(scene->find("/Level 1/Highlight/Glow"));
    // The added component is written with count 9 and `set` writes 4, so reading 4 shows that the
    // change reached the component getComponent() returns and that the added one did not take its
    // place.
    EXPECT_EQ(level->getComponent<Director>()->count, 4);
    EXPECT_EQ(level->components().size(), 2u);  // the template's and the added one
}

TEST(LevelFiles, ParametersAndRepeatBlocksWriteRepetitionOnce) {
    // A parameter whose default is null must be given, while `locked` falls back to true. A text
    // that is nothing but a placeholder takes the type of its value, so `${n-1}` fills an integer
    // field, and `:text` turns the number into a text for the label.
    Level l(Files{{"templates/Entry.json", R"J({"parameters": {"n": null, "locked": true},
        "object": {"name": "Level ${n}", "components": [{"class": "TestDirector", "count": "${n-1}", "label": "${n:text}"}],
                   "children": [{"name": "Lock", "active": "${locked}"}]}})J"},
                  {"templates/Dialogue.json", R"J({"parameters": {"lines": null},
        "object": {"name": "Dialogue", "children": [{"name": "Lines", "children": [
          {"repeat": "${lines}", "as": "line", "index": "k",
           "each": {"name": "Line ${k+1}", "components": [{"class": "TestDirector", "label": "${line}"}]}}]}]}})J"}});
    ASSERT_TRUE(l.opened);
    // Repeat blocks stand in lists of objects, of references and of integers alike, and may sit
    // beside plain entries. The index starts at 0, so `./Level ${i+1}` gives Level 1 to Level 3.
    // Those references name children that come partly from the plain instance and partly from the
    // repeat block, where `${i+2}` gives 2 and 3.
    auto scene = l.build(R"J({"objects": [
      {"name": "Panel", "components": [{"class": "TestDirector",
         "Levels": {"repeat": 3, "as": "i", "each": "./Level ${i+1}"}, "EnemiesToKill": [7, {"repeat": 2, "as": "i", "each": "${i}"}],
         "lines": "/Talk/Lines/*"}],
       "children": [{"template": "Entry", "with": {"n": 1, "locked": false}},
                    {"repeat": 2, "as": "i", "each": {"template": "Entry", "with": {"n": "${i+2}"}}}]},
      {"template": "Dialogue", "name": "Talk", "with": {"lines": ["Hello.", "Go away.", "Fine."]}}]})J");
    ASSERT_TRUE(scene) << l.errors.str();
    auto* panel = scene->find("/Panel")->getComponent<Director>();
    ASSERT_EQ(panel->Levels.size(), 3u);
    for (int n = 1; n <= 3; ++n) {
        SceneObject* entry = scene->find("/Panel/Level " + std::to_string(n));
        ASSERT_TRUE(entry) << n;
        EXPECT_EQ(panel->Levels[n - 1].get(), entry);
        EXPECT_EQ(entry->getComponent<Director>()->count, n - 1);
        EXPECT_EQ(entry->getComponent<Director>()->label, std::to_string(n));
        // Only the first entry is given `locked` as false; the two from the repeat block take the
        // default, so their Lock is active.
        EXPECT_EQ(entry->findChild("Lock")->activeSelf(), n != 1);
    }
    // The plain 7 keeps its place and the block of two adds 0 and 1 after it.
    EXPECT_EQ(panel->EnemiesToKill, (std::vector<int>{7, 0, 1}));
    EXPECT_EQ(panel->PlayerPositions.size(), 0u);
    ASSERT_EQ(panel->lines.size(), 3u);
    EXPECT_EQ(panel->lines[1].get(), scene->find("/Talk/Lines/Line 2"));
    EXPECT_EQ(scene->find("/Talk/Lines/Line 3")->getComponent<Director>()->label, "Fine.");
}

// spawn() is given no parameters here, so it works for a template whose parameters all have a
// default and is refused for one with a null default.
TEST(LevelFiles, ASpawnedTemplateTakesItsParameterDefaults) {
    Level l(Files{{"templates/Guard.json", R"J({"parameters": {"hp": 100}, "object": {"name": "Guard ${hp}",
                    "components": [{"class": "TestDirector", "count": "${hp}"}]}})J"},
                  {"templates/Named.json", R"J({"parameters": {"who": null}, "object": {"name": "${who}"}})J"}});
    ASSERT_TRUE(l.opened);
    // Main is the empty scene that withBuild() adds; loading it gives the engine a current scene
    // before anything is spawned.
    ASSERT_TRUE(l.engine.scenes().loadNow("Main"));
    SceneObject* guard = l.folder.library()->spawn(l.engine, "Guard", nullptr, {}, Quat::identity());
    ASSERT_TRUE(guard);
    EXPECT_EQ(guard->name(), "Guard 100");
    EXPECT_EQ(guard->getComponent<Director>()->count, 100);
    // spawn() takes no ContentErrors: it answers null and writes the reason to the log. The
    // capture therefore has to exist before the call that fails.
    LogCapture log;
    EXPECT_EQ(l.folder.library()->spawn(l.engine, "Named", nullptr, {}, Quat::identity()), nullptr);
    EXPECT_TRUE(log.contains("the parameter \"who\" of the template \"Named\" is never given"));
}

TEST(LevelFiles, PlaceholdersCountAndKeepTheirType) {
    Level l(Files{});
    ASSERT_TRUE(l.opened);
    // `as` names the value and `index` its position, counted from 0. For the three letters
    // `${k*4+2}` gives 2, 6 and 10, so the objects are called a2, b6 and c10. Inside a longer text
    // the count is written into the text; alone it stays a number, as the position needs.
    auto scene = l.build(R"J({"objects": [{"repeat": ["a", "b", "c"], "as": "x", "index": "k", "each": {
        "name": "${x}${k*4+2}", "position": ["${k*4+2}", "${k-1}", 0],
        "components": [{"class": "TestDirector", "count": "${k*3}", "label": "${k:text}", "EnemiesToKill": ["${k}", 5]}]}}]})J");
    ASSERT_TRUE(scene) << l.errors.str();
    SceneObject* c = scene->find("/c10");
    ASSERT_TRUE(c);
    // With k = 2 the position is 2*4+2 = 10 and 2-1 = 1, the count is 2*3 = 6, and the label is
    // the text "2" because of `:text`.
    EXPECT_EQ(c->transform().localPosition(), (Vec3{10, 1, 0}));
    EXPECT_EQ(c->getComponent<Director>()->count, 6);
    EXPECT_EQ(c->getComponent<Director>()->label, "2");
    EXPECT_EQ(c->getComponent<Director>()->EnemiesToKill, (std::vector<int>{2, 5}));
    EXPECT_TRUE(scene->find("/a2") && scene->find("/b6"));
}

// Each level file places its object under /Levels and writes itself into the lists of a Director
// that another file declares. `.` and `./Start` in a fill are read from the object the level file
// places, not from the Director. The key may be a path with a class, as in Level 0, or the class
// alone, as in Level 2. A comment at the top of a file is accepted.
TEST(LevelFiles, ALevelFilePlacesItsObjectsAndFillsItsEntriesByIndex) {
    Level l(Files{{"scenes/Main.json", R"J({"objects": [{"name": "Levels"},
            {"name": "Director", "components": [{"class": "TestDirector", "Levels": {"size": 4}}]}],
          "include": ["scenes/levels/Level 0.json", "scenes/levels/Level 2.json"]})J"},
                  {"scenes/levels/Level 0.json", R"J(// the cell
          {"under": "/Levels",
           "fill": {"/Director:TestDirector": {"Levels[0]": ".", "PlayerPositions[0]": "./Start", "EnemiesToKill[0]": 1}},
           "object": {"name": "Level 0", "children": [{"name": "Start"}]}})J"},
                  {"scenes/levels/Level 2.json", R"J({"under": "/Levels",
           "fill": {"TestDirector": {"Levels[2]": ".", "storyOfLevel[2]": "The yard.", "EnemiesToKill[2]": 3,
                                     "lines": "./Talk/*", "settings": {"speed": 2.5, "tuning": {"depth": 3}, "marker": "./Start"}}},
           "object": {"name": "Level 2", "children": [{"name": "Start"}, {"name": "Talk", "children": [{"name": "A"}, {"name": "B"}]}]}})J"}});
    ASSERT_TRUE(l.opened);
    ASSERT_TRUE(l.engine.scenes().loadNow("Main"));
    Scene& scene = l.engine.scene();
    auto* d = scene.find("/Director")->getComponent<Director>();
    // `{"size": 4}` makes four empty entries up front, so the level files can fill 0 and 2 and
    // leave 1 and 3 empty.
    ASSERT_EQ(d->Levels.size(), 4u);
    EXPECT_EQ(d->Levels[0].get(), scene.find("/Levels/Level 0"));
    EXPECT_FALSE(d->Levels[1]);  // unfilled: empty, and nothing after it shifted
    EXPECT_EQ(d->Levels[2].get(), scene.find("/Levels/Level 2"));
    EXPECT_FALSE(d->Levels[3]);
    // A list without a declared size grows to the highest index filled. Only entry 0 is written
    // here, so one entry exists, whereas writing storyOfLevel[2] below makes three.
    ASSERT_EQ(d->PlayerPositions.size(), 1u);
    EXPECT_EQ(d->PlayerPositions[0].get(), scene.find("/Levels/Level 0/Start"));
    EXPECT_EQ(d->storyOfLevel, (std::vector<std::string>{"", "", "The yard."}));
    // The gap at index 1 holds the default of the element type: 0 here, an empty text in
    // storyOfLevel.
    EXPECT_EQ(d->EnemiesToKill, (std::vector<int>{1, 0, 3}));
    ASSERT_EQ(d->lines.size(), 2u);
    EXPECT_EQ(d->lines[1].get(), scene.find("/Levels/Level 2/Talk/B"));
    EXPECT_FLOAT_EQ(d->settings.speed, 2.5f);
    EXPECT_EQ(d->settings.tuning.depth, 3);
    EXPECT_EQ(d->settings.marker.get(), scene.find("/Levels/Level 2/Start"));
}

// The component schemas are alternatives in one list, told apart by their title. If TestDirector
// were not among them, `settings` would stay null and the first comparison would fail.
TEST(LevelFiles, ARecordFieldShowsItsFieldsInTheSchema) {
    json settings;
    const json schema = sceneFileSchema();
    for (const json& c : schema["$defs"]["component"]["oneOf"])
        if (c["title"] == "TestDirector") settings = c["properties"]["settings"];
    EXPECT_EQ(settings["type"], "object");
    // The schema closes the record to other keys, which agrees with the loader's refusal of `sped`
    // in the misuse table.
    EXPECT_EQ(settings["additionalProperties"], false);
    EXPECT_EQ(settings["properties"]["speed"]["type"], "number");
    // Shows that a record inside a record is described with its own fields and not as a bare
    // object.
    EXPECT_EQ(settings["properties"]["tuning"]["properties"]["depth"]["type"], "integer");
}

// Two entries are declared and `fill` gives the first, so the check sees a list with one hole.
// Filling comes before the check, otherwise entry 0 would be reported as well and there would be
// two errors.
TEST(LevelFiles, ValidateRunsTheChecksOfEachClass) {
    Level l(Files{{"scenes/Main.json", R"J({"objects": [{"name": "Levels", "children": [{"name": "L0"}]},
            {"name": "Director", "components": [{"class": "TestDirector", "Levels": {"size": 2}}]}],
          "fill": {"TestDirector": {"Levels[0]": "/Levels/L0"}}})J"}});
    ASSERT_TRUE(l.opened);
    LogCapture quiet;
    ContentErrors errors = l.folder.library()->validateAll(l.engine);
    ASSERT_EQ(errors.size(), 1u) << errors.str();
    // The problem points at the Director's own list, objects/1, since no line gives entry 1 a
    // value.
    EXPECT_EQ(errors.all()[0].str(), "scenes/Main.json: /objects/1/components/0/Levels/1: level 1 has no group");
}

// Each misuse is refused with the file and pointer where it is written.
// "with": {} gives nothing: on a template that takes no parameters it is as if it were not written
// (and one that gives something is refused there).
TEST(LevelFiles, AnEmptyWithOnATemplateWithoutParametersGivesNothing) {
    Level l(Files{{"templates/Level.json", kLevelTemplate}});
    ASSERT_TRUE(l.opened);
    auto scene = l.build(R"J({"objects": [{"template": "Level", "name": "Plain", "with": {}}]})J");
    ASSERT_TRUE(scene) << l.errors.str();
    EXPECT_TRUE(scene->find("/Plain/Lock/Icon"));
    LogCapture quiet;
    // The same Level is used again: the first build succeeded, so the message looked for below
    // comes from this one.
    EXPECT_EQ(l.build(R"J({"objects": [{"template": "Level", "with": {"n": 1}}]})J"), nullptr);
    EXPECT_NE(l.errors.str().find(R"(scenes/Main.json: /objects/0/with: the template "Level" takes no parameters)"),
              std::string::npos)
        << l.errors.str();
}

// A count starts only from an integer in a stated range, checked as it was written, before any
// arithmetic: the extremes of 64 bits are refused, never wrapped or overflowed.
TEST(LevelFiles, CountsStartOnlyFromValuesInTheirRange) {
    // The template adds 1 to what it is given, so each case tests both the starting value and the
    // result of one step.
    const Files counted{{"templates/Entry.json",
                         R"J({"parameters": {"n": null}, "object": {"name": "E", "components": [
                               {"class": "TestDirector", "count": "${n+1}"}]}})J"}};
    struct Case {
        const char* given;
        const char* message;  // empty: it builds
    };
    // The limits are inclusive and apply twice. 999999999 builds because the sum is 1000000000,
    // the upper limit itself. 1000000000 is a legal start, yet adding 1 leaves the range, hence
    // the different message. 1000000001 is already refused as a start. The largest unsigned 64-bit
    // number does not fit a signed one, and its message must still show it as written.
    const Case cases[] = {
        {"-9223372036854775808",
         R"(templates/Entry.json: /object/components/0/count: "n" is -9223372036854775808; a count starts from an integer from -1000000000 to 1000000000)"},
        {"18446744073709551615",
         R"("n" is 18446744073709551615; a count starts from an integer from -1000000000 to 1000000000)"},
        {"9223372036854775807", R"("n" is 9223372036854775807; a count starts)"},
        {"1000000001", R"("n" is 1000000001; a count starts)"},
        {"-1000000000", ""},
        {"999999999", ""},
        {"1000000000", R"(the count from "n" leaves the range from -1000000000 to 1000000000)"},
    };
    for (const Case& c : cases) {
        // A new Level for each case gives an empty error list, so a message left by one case
        // cannot satisfy the next.
        Level l(counted);
        ASSERT_TRUE(l.opened);
        LogCapture quiet;
        // The number is put in as text, so the parser sees the digits of the table and no C++
        // integer type has to hold them.
        auto scene = l.build(std::string(R"J({"objects": [{"template": "Entry", "with": {"n": )J") + c.given + "}}]}");
        if (!*c.message) {
            ASSERT_TRUE(scene) << c.given << ": " << l.errors.str();
            continue;
        }
        EXPECT_EQ(scene, nullptr) << c.given;
        EXPECT_NE(l.errors.str().find(c.message), std::string::npos) << c.given << ":\n" << l.errors.str();
    }
    // Chains are held to the range at every step, and a step larger than its bound is no placeholder.
    Level chain(
        Files{{"templates/Entry.json", R"J({"parameters": {"n": null}, "object": {"name": "E${n*1000000*1000000}"}})J"},
              {"templates/Step.json", R"J({"parameters": {"n": null}, "object": {"name": "E${n+1000001}"}})J"}});
    ASSERT_TRUE(chain.opened);
    LogCapture quiet;
    // 1000 * 1000000 is 1000000000, still within the range; the second factor takes it to 10^15.
    // The refusal therefore comes from the later step, and it must come before the product is
    // used.
    EXPECT_EQ(chain.build(R"J({"objects": [{"template": "Entry", "with": {"n": 1000}}]})J"), nullptr);
    EXPECT_NE(chain.errors.str().find(R"(the count from "n" leaves the range)"), std::string::npos)
        << chain.errors.str();
    // 1000000 passes as a step in the template above and 1000001 does not. The message is the one
    // about how a placeholder is written, because the text is not accepted as a placeholder at
    // all.
    EXPECT_EQ(chain.build(R"J({"objects": [{"template": "Step", "with": {"n": 1}}]})J"), nullptr);
    EXPECT_NE(chain.errors.str().find("a placeholder reads ${name}"), std::string::npos) << chain.errors.str();
}

TEST(LevelFiles, EveryNewConstructIsRefusedWhereItIsMisused) {
    struct Case {
        const char* what;
        // Files the case needs beside the build list. Where this is empty, the folder holds just
        // the build list and the empty Main from withBuild().
        Files files;
        // Passed to build() as the text of Main, which is why a cycle of includes is reported as
        // starting at scenes/Main.json.
        const char* scene;
        const char* message;
    };
    const Files level{{"templates/Level.json", kLevelTemplate}};
    // One template serves two refusals. Without n the fault lies at the instance in the scene;
    // with n given, the undeclared m is found and reported inside the template file.
    const Files entry{
        {"templates/Entry.json", R"J({"parameters": {"n": null}, "object": {"name": "E${n}", "tag": "${m}"}})J"}};
    // The expected texts hold JSON pointers, in which a slash inside a key is written `~1`: the
    // key `Lock/Icn:TestDirector` appears as Lock~1Icn:TestDirector and the key `/D` as ~1D. The
    // location is where the author wrote the fault, so in the cases with more than one file it may
    // be the level file or the template. Where two places conflict, as when an entry is filled
    // twice, the message names both.
    const Case cases[] = {
        {"a child path that does not exist", level,
         R"J({"objects": [{"template": "Level", "set": {"Lokc": {"active": false}}}]})J",
         R"(scenes/Main.json: /objects/0/set/Lokc: the template "Level" has no object "Lokc" (the children of "Level": Label, Lock, Highlight))"},
        {"a deeper path", level, R"J({"objects": [{"template": "Level", "set": {"Lock/Icn:TestDirector": {}}}]})J",
         R"(scenes/Main.json: /objects/0/set/Lock~1Icn:TestDirector: the template "Level" has no object "Lock/Icn" (the children of "Lock": Icon))"},
        {"a component the object lacks", level,
         R"J({"objects": [{"template": "Level", "set": {"Lock/Icon:TestDirector": {}}}]})J",
         R"(/objects/0/set/Lock~1Icon:TestDirector: "Icon" has no TestDirector (its components: none))"},
        {"a parameter never given", entry, R"J({"objects": [{"template": "Entry"}]})J",
         R"(scenes/Main.json: /objects/0: the parameter "n" of the template "Entry" is never given)"},
        {"a placeholder the template does not declare", entry,
         R"J({"objects": [{"template": "Entry", "with": {"n": 1}}]})J",
         R"(templates/Entry.json: /object/tag: the parameter "m" is never given)"},
        {"a parameter the template lacks", entry, R"J({"objects": [{"template": "Entry", "with": {"n": 1, "x": 2}}]})J",
         R"(scenes/Main.json: /objects/0/with/x: the template "Entry" has no parameter "x" (parameters: n))"},
        {"a negative repeat count",
         {},
         R"J({"objects": [{"repeat": -1, "as": "i", "each": {"name": "x"}}]})J",
         R"(scenes/Main.json: /objects/0/repeat: a repeat count is a non-negative integer)"},
        {"a repeat count that is a text",
         {},
         R"J({"objects": [{"repeat": "3", "as": "i", "each": {"name": "x"}}]})J",
         "/objects/0/repeat: a repeat count is a non-negative integer"},
        {"an unknown name in a repeat",
         {},
         R"J({"objects": [{"repeat": 2, "as": "i", "each": {"name": "x${j}"}}]})J",
         R"(scenes/Main.json: /objects/0/each/name: the parameter "j" is never given)"},
        {"counting from a text",
         {},
         R"J({"objects": [{"repeat": ["a"], "as": "s", "each": {"name": "${s+1}"}}]})J",
         R"(/objects/0/each/name: "s" is not an integer, so it cannot be counted from)"},
        {"a repeat block with an unknown key",
         {},
         R"J({"objects": [{"repeat": 1, "as": "i", "times": 2, "each": {}}]})J",
         R"(/objects/0/times: unknown key "times" in a repeat block (repeat, as, index, each))"},
        {"a parent path that does not exist",
         {{"scenes/L.json", R"J({"under": "/Levels", "objects": []})J"}},
         R"J({"objects": [{"name": "Level"}], "include": ["scenes/L.json"]})J",
         R"(scenes/L.json: /under: no object at "/Levels" to place this file's objects under (roots: Level))"},
        {"a list entry past a declared size",
         {{"scenes/L.json", R"J({"fill": {"TestDirector": {"Levels[3]": null}}})J"}},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector", "Levels": {"size": 3}}]}], "include": ["scenes/L.json"]})J",
         "scenes/L.json: /fill/TestDirector/Levels[3]: the entry Levels[3] is past the end of Levels, declared with 3 "
         "entries at "
         "scenes/Main.json: /objects/0/components/0/Levels"},
        {"an entry filled twice",
         {{"scenes/A.json", R"J({"fill": {"TestDirector": {"EnemiesToKill[1]": 2}}})J"},
          {"scenes/B.json", R"J({"fill": {"/D": {"EnemiesToKill[1]": 3}}})J"}},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector"}]}], "include": ["scenes/A.json", "scenes/B.json"]})J",
         "scenes/B.json: /fill/~1D/EnemiesToKill[1]: the entry EnemiesToKill[1] is filled twice: here and at "
         "scenes/A.json: "
         "/fill/TestDirector/EnemiesToKill[1]"},
        {"an entry the list already gives",
         {},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector", "EnemiesToKill": [1, 2]}]}],
              "fill": {"TestDirector": {"EnemiesToKill[0]": 5}}})J",
         "the entry EnemiesToKill[0] is given twice: here and in the list at scenes/Main.json: "
         "/objects/0/components/0/EnemiesToKill"},
        {"a cycle of includes",
         {{"scenes/A.json", R"J({"include": ["scenes/B.json"]})J"},
          {"scenes/B.json", R"J({"include": ["scenes/A.json"]})J"}},
         R"J({"include": ["scenes/A.json"]})J",
         "scenes/B.json: /include/0: the includes form a cycle: scenes/Main.json -> scenes/A.json -> scenes/B.json -> "
         "scenes/A.json"},
        {"a cycle of templates",
         {{"templates/A.json", R"J({"object": {"name": "A", "children": [{"template": "B"}]}})J"},
          {"templates/B.json", R"J({"object": {"template": "A"}})J"}},
         R"J({"objects": [{"template": "A"}]})J",
         "templates/B.json: /object/template: the template \"A\" instances itself (A -> B -> A)"},
        {"a record field of the wrong shape",
         {},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector", "settings": {"speed": 1, "sped": 2, "tuning": 3}}]}]})J",
         R"(/objects/0/components/0/settings/sped: no field "sped" here (fields: speed, marker, tuning))"},
        {"a nested record of the wrong shape",
         {},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector", "settings": {"tuning": 3}}]}]})J",
         "/objects/0/components/0/settings/tuning: expected an object of fields, got 3"},
        {"children of nothing",
         {},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector", "lines": "/Nope/*"}]}]})J",
         R"(/objects/0/components/0/lines: no object at "/Nope")"},
        {"fill into a field that is not a list",
         {},
         R"J({"objects": [{"name": "D", "components": [{"class": "TestDirector"}]}], "fill": {"TestDirector": {"count[1]": 2}}})J",
         "/fill/TestDirector/count[1]: TestDirector.count is not a list"},
    };
    for (const Case& c : cases) {
        Level l(c.files);
        // The folder opens in each case, the cycle of templates included, so these faults are
        // found when a scene is built and not on opening.
        ASSERT_TRUE(l.opened) << c.what;
        LogCapture quiet;
        EXPECT_EQ(l.build(c.scene), nullptr) << c.what;
        // The text may hold further problems beside the expected one. The misspelled `sped` case,
        // for example, also gives a number where the tuning record belongs.
        EXPECT_NE(l.errors.str().find(c.message), std::string::npos) << c.what << ":\n" << l.errors.str();
    }
}

}  // namespace
}  // namespace cb
