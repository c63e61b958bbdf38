// Named resources: graph files under anim/, the resource list, refusals, and how a component
// reaches them.
#include <gtest/gtest.h>

#include "platform/content/AnimationGraph.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

using test::ContentFolder;
using test::Files;

// Runs Resources::load on the game's own content folder and on small folders written for a single
// test, then asks the result for names, kinds and values. A load either gives a usable object or
// gives nothing and leaves its reasons in the ContentErrors passed in, so the tests print those
// errors when a load they need fails. Names share one space across graphs, materials, clips and
// sprites. The last test covers how Resources::of chooses between a Resources given to the engine
// and the one inside a ContentLibrary.
TEST(Resources, TheGameContentNamesItsGraphsAndItsList) {
    ContentErrors errors;
    // The path comes from the source directory, so this reads the real content: renaming either
    // graph below, or emptying the clip or material list, fails the test.
    auto resources = Resources::load(std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content", errors);
    ASSERT_TRUE(resources) << errors.str();
    for (const char* graph : {"Animators/Player Model New", "Animators/Player Model original"}) {
        EXPECT_TRUE(resources->isAnimationGraph(graph)) << graph;
        EXPECT_TRUE(resources->animationGraph(graph)) << graph;
    }
    EXPECT_FALSE(resources->names(ResourceKind::AudioClip).empty());
    EXPECT_FALSE(resources->names(ResourceKind::Material).empty());
}

TEST(Resources, EachKindIsFoundByNameAndOnlyAsItsOwnKind) {
    // A graph's resource name is "Animators/" plus its file name without extension; folders below
    // anim/ are dropped, so anim/people/Guard Walk.json becomes "Animators/Guard Walk". names() is
    // expected to mix the kinds in one sorted list.
    ContentFolder folder(Files{{"resources.json", test::kTestResources},
                               {"anim/Door.json", test::kTestGraph},
                               {"anim/people/Guard Walk.json", test::kTestGraph}});
    ContentErrors errors;
    auto r = Resources::load(folder.root(), errors);
    ASSERT_TRUE(r) << errors.str();
    EXPECT_EQ(r->names(), (std::vector<std::string>{"Animators/Door", "Animators/Guard Walk", "Bar", "Blue", "Click",
                                                    "Mystery", "Red", "Theme"}));
    EXPECT_EQ(r->kindOf("Animators/Door"), ResourceKind::AnimationGraph);
    EXPECT_EQ(r->kindOf("Red"), ResourceKind::Material);
    EXPECT_EQ(r->kindOf("Click"), ResourceKind::AudioClip);
    EXPECT_EQ(r->kindOf("Bar"), ResourceKind::Sprite);
    EXPECT_EQ(r->kindOf("red"), std::nullopt) << "names are case-sensitive";

    // The graph itself keeps its path within the content folder as its name, which differs from
    // the resource name used to find it.
    EXPECT_EQ(r->animationGraph("Animators/Door")->name(), "anim/Door.json");
    EXPECT_EQ(r->animationGraph("Red"), nullptr);
    EXPECT_EQ(r->material("Red")->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(r->material("Blue")->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(r->material("Click"), nullptr);
    EXPECT_EQ(r->audioClip("Click")->length, 0.25f);
    EXPECT_FALSE(r->audioClip("Mystery")->length);
    // clipLength gives the default in two cases: a clip listed without a length ("Mystery") and a
    // name that is no clip at all ("Red" is a material). Only the clip's own length field tells
    // whether one was given.
    EXPECT_EQ(r->clipLength("Mystery"), Resources::kDefaultClipLength);
    EXPECT_EQ(r->clipLength("Red"), Resources::kDefaultClipLength);
    EXPECT_EQ(r->clipLength("Theme"), 3.0f);
    EXPECT_TRUE(r->sprite("Bar"));
    EXPECT_FALSE(r->sprite("Animators/Door"));
}

// Having nothing to load is a success with size 0, unlike a refused load, which returns no object.
TEST(Resources, NoListAndNoGraphsIsNoResources) {
    ContentFolder folder(Files{{"build.json", "{}"}});
    ContentErrors errors;
    auto r = Resources::load(folder.root(), errors);
    ASSERT_TRUE(r) << errors.str();
    EXPECT_EQ(r->size(), 0u);
}

// Good entries beside bad ones do not rescue the load. The expected texts are searched for
// anywhere in the report, so neither their order nor further messages matter here.
TEST(Resources, EveryProblemOfEveryFileIsReportedAndNothingIsLoaded) {
    ContentFolder folder(Files{
        {"resources.json", R"J({
          "materials": [{"name": "Crimson", "color": "red"}, {"color": "#ffffff"}, {"name": "Shiny", "gloss": 1}],
          "audioClips": [{"name": "Beep"}, {"name": "Beep", "length": -1}, {"name": "Animators/Door"}, "Boom"],
          "sprites": {"name": "Coin"},
          "fonts": []
        })J"},
        {"anim/Door.json", test::kTestGraph},
        {"anim/other/Door.json", test::kTestGraph},
        {"anim/Broken.json", R"J({"states": []})J"},
        {"anim/Garbled.json", "{ not json"},
    });
    ContentErrors errors;
    EXPECT_FALSE(Resources::load(folder.root(), errors));
    const std::string text = errors.str();
    for (const char* expected : {
             "resources.json: /materials/0/color: expected a colour",
             "resources.json: /materials/1/name: expected a name",
             "resources.json: /materials/2/gloss: unknown field \"gloss\"",
             "resources.json: /audioClips/1/name: the resource \"Beep\" is named twice",
             "resources.json: /audioClips/2/name: names starting with \"Animators/\"",
             "resources.json: /audioClips/3: expected {\"name\"",
             "resources.json: /sprites: expected a list",
             "resources.json: /fonts: unknown list \"fonts\"",
             "anim/other/Door.json: /: another graph file is already the resource \"Animators/Door\"",
             "anim/Broken.json: ",
             "anim/Garbled.json: /: not valid JSON",
         })
        EXPECT_NE(text.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n" << text;
}

// A name taken by one kind is refused for the others: "Skin" is already a material, so the clip
// fails. A null graph is refused too, although its name is free, and the final size of 1 shows
// that no refused call left an entry.
TEST(Resources, AddingByHandRefusesEmptyAndTakenNames) {
    Resources r;
    EXPECT_TRUE(r.addMaterial({"Skin", {}}));
    EXPECT_FALSE(r.addAudioClip({"Skin", 2.0f}));
    EXPECT_FALSE(r.addSprite({""}));
    EXPECT_FALSE(r.addAnimationGraph("Animators/None", nullptr));
    EXPECT_EQ(r.kindOf("Skin"), ResourceKind::Material);
    EXPECT_EQ(r.size(), 1u);
}

// Each text is spliced into the list as raw JSON. Zero is refused along with negative values, and
// an explicit null is an error, whereas leaving the length out is allowed.
TEST(Resources, ALengthMustBeAPositiveNumberOfSeconds) {
    for (const char* length : {"-1", "0", "\"2s\"", "null"}) {
        ContentFolder folder(Files{
            {"resources.json", std::string(R"J({"audioClips": [{"name": "Beep", "length": )J") + length + "}]}"}});
        ContentErrors errors;
        EXPECT_FALSE(Resources::load(folder.root(), errors)) << length;
        EXPECT_NE(errors.str().find("/audioClips/0/length: expected a length in seconds"), std::string::npos)
            << length << ": " << errors.str();
    }
}

TEST(Resources, AComponentSeesAProvidedResourcesFirstThenTheContentLibrarysThenNone) {
    ContentFolder folder(Files{{"build.json", R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J"},
                               {"scenes/Main.json", R"J({"objects": []})J"},
                               {"resources.json", test::kTestResources}});
    ContentErrors errors;
    auto library = ContentLibrary::open(folder.root(), errors);
    ASSERT_TRUE(library) << errors.str();

    Engine engine;
    EXPECT_EQ(Resources::of(engine), nullptr);
    // The deleter does nothing because the local library still owns the object; an ordinary
    // shared_ptr would delete it a second time. The library is declared before both engines, so it
    // outlives them.
    engine.provide(std::shared_ptr<ContentLibrary>(library.get(), [](ContentLibrary*) {}));
    EXPECT_EQ(Resources::of(engine), &library->resources());

    Engine installed;
    library->install(installed);
    EXPECT_EQ(Resources::of(installed), &library->resources());
    EXPECT_TRUE(Resources::of(installed)->isAudioClip("Click"));

    auto own = std::make_shared<Resources>();
    own->addSprite({"Only Mine"});
    // The library is still provided at this point, so this shows that a Resources given directly
    // wins over the library's own.
    engine.provide(own);
    EXPECT_EQ(Resources::of(engine), own.get());
}

}  // namespace
}  // namespace cb
