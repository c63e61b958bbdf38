// Scene files: objects, components, fields, references, templates, bindings and refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {
namespace {

using nlohmann::json;
using Files = std::map<std::string, std::string>;

// Loads scenes, templates and build lists from folders written for each test and checks the
// objects that come out, or the exact refusals. This component, registered as TestHolder, has a
// field of each kind under test, and its four operations write their name and argument to `calls`,
// so a test can see which object a binding reached and in what order. Loaded ties a Content
// folder, an engine and a library together. Its build() makes a scene from parsed JSON under the
// name test.json, while loadNow() goes through the build list. The library is null when the folder
// is refused, so tests assert it first.
class Holder : public Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    Ref<SceneObject> target;
    Ref<Holder> partner;
    std::vector<Ref<SceneObject>> groups;
    std::vector<int> numbers;
    TemplateRef spawnable;
    BindingList onFire;
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void Take(int v) { calls.push_back("Take " + std::to_string(v)); }
    void Scale(float v) { calls.push_back("Scale " + std::to_string(v)); }
    void Say(std::string v) { calls.push_back("Say " + v); }
};

// Runs before main, so the name is known when the first folder is opened. `calls` is left out on
// purpose of the field list below: no file can set it, and what it holds comes from the operations
// alone.
const bool registered = registerClass<Holder>("TestHolder", [](auto& c) {
    c.field("count", &Holder::count)
        .field("speed", &Holder::speed)
        .field("flag", &Holder::flag)
        .field("label", &Holder::label)
        .field("offset", &Holder::offset)
        .field("tint", &Holder::tint)
        .field("target", &Holder::target)
        .field("partner", &Holder::partner)
        .field("groups", &Holder::groups)
        .field("numbers", &Holder::numbers)
        .field("spawnable", &Holder::spawnable)
        .field("onFire", &Holder::onFire);
    // A binding text may name only the operations listed here. The type of each method's parameter
    // decides which argument is accepted: Take refuses a text.
    c.op("Ping", &Holder::Ping).op("Take", &Holder::Take).op("Scale", &Holder::Scale).op("Say", &Holder::Say);
});

// A content folder made for one test.
struct Content {
    // Owned by this object: the destructor deletes the folder. A copy would hold the same path and
    // delete it a second time, or too early, so a Content must be built in place.
    std::filesystem::path root;
    explicit Content(const std::map<std::string, std::string>& files) {
        // The object's address makes the name, so two folders alive at once in this process
        // differ. An address can return in a later run, which is why any folder of that name is
        // removed first.
        root = std::filesystem::temp_directory_path() /
               ("cellblock-content-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::remove_all(root);
        for (const auto& [name, text] : files) {
            auto path = root / name;
            // Opening an output file does not create its folders, so `templates/Guard.json` needs
            // its parent made first.
            std::filesystem::create_directories(path.parent_path());
            // The stream is a temporary, closed at the end of this statement, so the text is on
            // disk before the library opens the folder.
            std::ofstream(path) << text;
        }
    }
    ~Content() { std::filesystem::remove_all(root); }
};

const char* kBuild = R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J";

// Members are destroyed in reverse order, so the library and the engine are gone before the
// content folder is deleted.
struct Loaded {
    Content content;
    Engine engine;
    std::unique_ptr<ContentLibrary> library;
    ContentErrors errors;
    // The files are written by the initialiser, before open() reads them. When open() refuses the
    // folder, `library` stays null, nothing is installed in the engine, and the reasons are in
    // `errors`.
    explicit Loaded(std::map<std::string, std::string> files) : content(withBuild(std::move(files))) {
        library = ContentLibrary::open(content.root, errors);
        if (library) library->install(engine);
    }
    // A build.json given by the test is kept, since emplace() does not replace an existing key.
    static std::map<std::string, std::string> withBuild(std::map<std::string, std::string> files) {
        files.emplace("build.json", kBuild);
        return files;
    }
    // Needs a library that opened. The document is already parsed, so this route covers faults of
    // content and not of JSON syntax. Errors gather in the shared list from one call to the next.
    std::unique_ptr<Scene> build(const json& doc) {
        return library->buildSceneFrom(engine, doc, "test.json", "Test", 0, errors);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& e : errors.all()) out.push_back(e.str());
        return out;
    }
};

// Returns a temporary that is constructed directly in the caller's variable, so the folder is
// neither copied nor deleted on the way out.
Loaded emptyContent() { return Loaded(Files{{"scenes/Main.json", R"J({"objects": []})J"}}); }

// The references point forwards as well as back: Menu names Levels and the id `other`, which come
// later in the file. A reference to a component may be written as the object's id, as `partner`
// does, and the component is then found by its type.
TEST(SceneLoading, FieldsReferencesAndBindingsAreSetBeforeAnyHook) {
    Loaded l(Files{{"scenes/Main.json", R"J({
      "objects": [
        {"name": "Menu", "components": [{"class": "TestHolder", "count": 3, "speed": 2.5, "flag": true,
            "label": "hi", "offset": [1, 2, 3], "tint": "#ff000080", "numbers": [4, 5],
            "target": "/Levels/L1", "partner": "#other", "groups": ["/Levels/L0", "/Levels/L1"],
            "onFire": ["#other.Ping", "./Child:TestHolder.Take(7)", "#other.Scale(2)", "#other.Say(\"a b\")"]}],
         "children": [{"name": "Child", "components": [{"class": "TestHolder"}]}]},
        {"name": "Levels", "children": [{"name": "L0", "active": false}, {"name": "L1", "position": [0, 5, 0]}]},
        {"name": "Other", "id": "other", "tag": "Player", "components": [{"class": "TestHolder", "enabled": false}]}
      ]})J"}});
    ASSERT_TRUE(l.library) << l.errors.str();
    ASSERT_TRUE(l.engine.scenes().loadNow("Main"));
    Scene& scene = l.engine.scene();
    auto* menu = scene.find("/Menu")->getComponent<Holder>();
    auto* other = scene.find("/Other")->getComponent<Holder>();
    auto* child = scene.find("/Menu/Child")->getComponent<Holder>();
    ASSERT_TRUE(menu && other && child);
    EXPECT_EQ(menu->count, 3);
    EXPECT_FLOAT_EQ(menu->speed, 2.5f);
    EXPECT_TRUE(menu->flag);
    EXPECT_EQ(menu->label, "hi");
    EXPECT_EQ(menu->offset, (Vec3{1, 2, 3}));
    // The last two hex digits of `#ff000080` are the alpha: 80 is 128, divided by 255.
    EXPECT_NEAR(menu->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(menu->target.get(), scene.find("/Levels/L1"));
    EXPECT_EQ(menu->partner.get(), other);
    ASSERT_EQ(menu->groups.size(), 2u);
    // L0 is inactive in the file, so references reach inactive objects too.
    EXPECT_FALSE(menu->groups[0]->activeSelf());
    EXPECT_EQ(menu->numbers, (std::vector<int>{4, 5}));
    EXPECT_FALSE(other->enabled());
    EXPECT_EQ(scene.find("/Other")->tag(), "Player");
    EXPECT_FLOAT_EQ(scene.find("/Levels/L1")->transform().position().y, 5);

    // The four bindings run in their written order. Three go to Other and one to the child, so
    // each list of calls keeps just its own. Other's component is disabled and still receives
    // them. The 2 in `Scale(2)` is passed as a float, which to_string() prints with six decimals.
    menu->onFire.invoke();
    EXPECT_EQ(other->calls, (std::vector<std::string>{"Ping", "Scale 2.000000", "Say a b"}));
    EXPECT_EQ(child->calls, (std::vector<std::string>{"Take 7"}));
    EXPECT_TRUE(menu->onFire.includes("TestHolder", "Take"));
}

// The reader must carry on after each fault for this to pass: one document holds an unknown key,
// an unknown class, wrong types, missing references and five bad bindings, and all are expected
// from a single build.
TEST(SceneLoading, EveryProblemOfAFileIsReportedWithItsLocationAndNothingIsBuilt) {
    Loaded l = emptyContent();
    ASSERT_TRUE(l.library) << l.errors.str();
    // Taken before the build, so that the comparison after the refusal shows whether any part of
    // the half-made scene still holds a slot.
    const auto live = SlotTable::liveCount();
    auto scene = l.build(json::parse(R"J({
      "objects": [
        {"name": "A", "colour": 1, "components": [
          {"class": "NoSuchClass"},
          {"class": "TestHolder", "count": 1.5, "speed": "fast", "nope": 1, "target": "/Missing",
           "partner": "/A/B", "onFire": ["Ghost.Ping", "#x.Ping", "/A:TestHolder.Fly", "/A:TestHolder.Take(\"x\")", "nodot"],
           "spawnable": "NoTemplate", "offset": [1, 2]}],
         "children": [{"name": "B"}]}
      ]})J"));
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(SlotTable::liveCount(), live) << "a refused scene leaves nothing behind";
    std::vector<std::string> expected = {
        "test.json: /objects/0/colour: unknown key \"colour\"",
        "test.json: /objects/0/components/0/class: unknown class \"NoSuchClass\"",
        "test.json: /objects/0/components/1/count: expected an integer, got 1.5",
        "test.json: /objects/0/components/1/nope: TestHolder has no field \"nope\"",
        "test.json: /objects/0/components/1/offset: expected three numbers [x, y, z], got a list",
        "test.json: /objects/0/components/1/onFire/0: unknown class \"Ghost\"",
        "test.json: /objects/0/components/1/onFire/1: no object has the id \"x\"",
        "test.json: /objects/0/components/1/onFire/2: TestHolder has no operation \"Fly\"",
        "test.json: /objects/0/components/1/onFire/3: TestHolder.Take takes an int, not a text",
        "test.json: /objects/0/components/1/onFire/4: a binding reads",
        "test.json: /objects/0/components/1/partner: \"/A/B\" has no TestHolder",
        "test.json: /objects/0/components/1/spawnable: no template named \"NoTemplate\"",
        "test.json: /objects/0/components/1/speed: expected a number, got \"fast\"",
        "test.json: /objects/0/components/1/target: no object at \"/Missing\"",
    };
    // The order of reports is not part of the test: they are sorted, and `expected` is written in
    // sorted order. Any new expectation must go in its sorted place.
    auto got = l.messages();
    // Stops on a differing count, since the loop below reads `got` by the indexes of `expected`.
    ASSERT_EQ(got.size(), expected.size()) << l.errors.str();
    std::sort(got.begin(), got.end());
    // rfind() with position 0 tests for a prefix, so an expectation may stop early, as the one
    // ending in "a binding reads" does.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i].rfind(expected[i], 0), 0u) << got[i];
}

// Both instances carry the id `self` from the template without clashing. The template also names
// itself in `spawnable`, which is no cycle, because a template reference does not make an instance
// while the scene is built.
TEST(SceneLoading, TemplatesAreInstancedWithOverridesAndTheirOwnIds) {
    Loaded l(Files{{"scenes/Main.json", R"J({"objects": [
                 {"template": "Guard", "name": "Guard 1", "position": [5, 0, 0],
                  "set": {"TestHolder": {"count": 9}, "Head:TestHolder": {"label": "helmet"}}},
                 {"template": "Guard", "name": "Guard 2"}]})J"},
                   {"templates/Guard.json", R"J({"object": {"name": "Guard", "id": "self",
                  "components": [{"class": "TestHolder", "count": 1, "target": "#self/Head", "spawnable": "Guard"}],
                  "children": [{"name": "Head", "components": [{"class": "TestHolder", "partner": "#self"}]}]}})J"}});
    ASSERT_TRUE(l.library) << l.errors.str();
    ASSERT_TRUE(l.engine.scenes().loadNow("Main"));
    Scene& scene = l.engine.scene();
    auto* g1 = scene.find("/Guard 1")->getComponent<Holder>();
    auto* g2 = scene.find("/Guard 2")->getComponent<Holder>();
    EXPECT_EQ(g1->count, 9);
    // The second instance keeps the template's 1, so the first one's `set` changed its own copy
    // and not the template.
    EXPECT_EQ(g2->count, 1);
    EXPECT_EQ(g1->target.get(), scene.find("/Guard 1/Head")) << "ids resolve inside their own instance";
    EXPECT_EQ(g2->target.get(), scene.find("/Guard 2/Head"));
    EXPECT_EQ(scene.find("/Guard 1/Head")->getComponent<Holder>()->label, "helmet");
    EXPECT_FLOAT_EQ(scene.find("/Guard 1")->transform().position().x, 5);

    // Spawning resolves `#self` anew inside the spawned object. By the time the call returns the
    // object is active and its component has been created, with no frame run in between.
    SceneObject* spawned = l.library->spawn(l.engine, "Guard", nullptr, {1, 2, 3}, Quat::identity());
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->getComponent<Holder>()->target.get(), spawned->find("Head"));
    EXPECT_TRUE(spawned->activeInHierarchy());
    EXPECT_TRUE(spawned->getComponent<Holder>()->created());
}

// A clone sorts its references by where they point. Those into the cloned branch, such as
// `./Wheel`, move to the copy's own child, while World2 lies outside and stays shared. Targets of
// bindings follow the same rule.
TEST(SceneLoading, ClonesPointInsideThemselvesAndKeepOutsideReferences) {
    Loaded l(Files{{"scenes/Main.json", R"J({"objects": [
                 {"name": "World"},
                 {"name": "Car", "components": [{"class": "TestHolder", "count": 4, "target": "./Wheel",
                   "partner": "/World2:TestHolder", "onFire": ["./Wheel:TestHolder.Ping"]}],
                  "children": [{"name": "Wheel", "components": [{"class": "TestHolder"}]}]},
                 {"name": "World2", "components": [{"class": "TestHolder"}]}]})J"}});
    ASSERT_TRUE(l.library) << l.errors.str();
    ASSERT_TRUE(l.engine.scenes().loadNow("Main"));
    Scene& scene = l.engine.scene();
    SceneObject* copy =
        l.library->clone(l.engine, *scene.find("/Car"), scene.find("/World"), {0, 0, 9}, Quat::identity());
    ASSERT_NE(copy, nullptr);
    auto* h = copy->getComponent<Holder>();
    EXPECT_EQ(h->count, 4);
    EXPECT_EQ(h->target.get(), copy->find("Wheel"));
    EXPECT_EQ(h->partner.get(), scene.find("/World2")->getComponent<Holder>());
    // Proves the binding was moved as well: the copy's wheel counts one call and the original
    // wheel none.
    h->onFire.invoke();
    EXPECT_EQ(copy->find("Wheel")->getComponent<Holder>()->calls.size(), 1u);
    EXPECT_TRUE(scene.find("/Car/Wheel")->getComponent<Holder>()->calls.empty());
    EXPECT_FLOAT_EQ(copy->transform().position().z, 9);
}

TEST(SceneLoading, BadFilesAreRefusedWithinLimits) {
    Loaded l = emptyContent();
    ASSERT_TRUE(l.library);
    struct Case {
        std::string text;
        std::string message;
    };
    // The length 16 in the second case keeps the NUL in the string: the document before it has 15
    // characters, so the NUL stands in column 16. The spaces come to 9 MiB, over the size limit.
    // The 100000 brackets must be stopped by the depth limit of 64, and 1e999 is valid in form but
    // too large for a double.
    std::vector<Case> cases = {
        {"{\"objects\": [", "not valid JSON at line 1"},
        {std::string("{\"objects\": []}\0", 16), "a NUL byte at line 1, column 16"},
        {std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 64 levels"},
        {std::string(9u << 20, ' '), "the file is larger than"},
        {"{\"objects\": [1e999]}", "not valid JSON: number overflow"},
    };
    for (const auto& c : cases) {
        ContentErrors errors;
        EXPECT_FALSE(content::parseJson(c.text, "bad.json", errors));
        // One problem per text, even for input with thousands of brackets, and its pointer is the
        // root, as there is no document to point into.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.all()[0].str().find(c.message), std::string::npos) << errors.str();
        EXPECT_EQ(errors.all()[0].str().rfind("bad.json: /: ", 0), 0u);
    }
}

// Part.json refers to `/A`, which stands in the including file, so references are resolved over
// the joined scene and not file by file. Loop.json lies in the folder from the start but is read
// only when the second build includes it.
TEST(SceneLoading, IncludesAddTheirObjectsAndCyclesAreStopped) {
    Loaded l(Files{{"scenes/Main.json", R"J({"objects": [{"name": "A"}], "include": ["scenes/Part.json"]})J"},
                   {"scenes/Part.json",
                    R"J({"objects": [{"name": "B", "components": [{"class": "TestHolder", "target": "/A"}]}]})J"},
                   {"scenes/Loop.json", R"J({"include": ["scenes/Loop.json"]})J"}});
    ASSERT_TRUE(l.library) << l.errors.str();
    ASSERT_TRUE(l.engine.scenes().loadNow("Main"));
    EXPECT_EQ(l.engine.scene().find("/B")->getComponent<Holder>()->target.get(), l.engine.scene().find("/A"));

    auto loop = l.build(json::parse(R"J({"include": ["scenes/Loop.json"]})J"));
    EXPECT_EQ(loop, nullptr);
    // The chain begins with test.json, the name build() gives its document, and ends with the file
    // that appears twice.
    EXPECT_NE(l.errors.str().find("the includes form a cycle: test.json -> scenes/Loop.json -> scenes/Loop.json"),
              std::string::npos)
        << l.errors.str();
}

TEST(SceneLoading, BadBuildListIsRefused) {
    // Longer than common file systems allow for one name. Asking about such a path is an error of
    // its own, not a plain "not there", and it still has to end in the ordinary "no file" report.
    const std::string tooLong(5000, 'x');
    Content content(Files{{"build.json", R"J({"scenes": [{"name": "A", "file": "missing.json"}, {"name": 3},
                                                    {"name": "B", "file": ")J" +
                                             tooLong + R"J("}]})J"}});
    ContentErrors errors;
    // Opening gives null when the build list has a fault. The three faulty entries are each
    // reported from this one call, so reading goes on after the first.
    EXPECT_EQ(ContentLibrary::open(content.root, errors), nullptr);
    EXPECT_NE(errors.str().find("build.json: /scenes/0/file: no file \"missing.json\""), std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find("build.json: /scenes/1: expected"), std::string::npos);
    EXPECT_NE(errors.str().find("build.json: /scenes/2/file: no file"), std::string::npos)
        << "a name too long for the disk";
}

}  // namespace
}  // namespace cb
