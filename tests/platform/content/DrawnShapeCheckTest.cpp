// A renderer that would draw nothing is refused by `validate` where it is written: a shape of
// size zero, a scale of zero or below (its own or a parent's), a material name that is another
// kind of resource. A sound renderer with sound content passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::ContentFolder;
using test::Files;

// Writes a scene made of the given objects into a content folder, has the library validate the
// whole folder and hands back the problems as text. The scene stands beside a build list that
// names it and a resource list with one material, Stone, and one audio clip, Thud, so that objects
// can name a resource of the right or the wrong kind. The table test passes one set of objects per
// case and expects either an empty list or a single problem with a known text. Folder, engine and
// log capture are locals here, so one case leaves nothing for the next.
std::vector<std::string> validate(const std::string& objects) {
    Files files{{"build.json", R"J({"scenes": [{"name": "Main", "file": "scenes/Main.json"}]})J"},
                {"resources.json", R"J({"materials": [{"name": "Stone", "color": "#808080"}],
                   "audioClips": [{"name": "Thud", "length": 0.5}], "sprites": []})J"},
                {"scenes/Main.json", R"J({"objects": [)J" + objects + "]}"}};
    ContentFolder folder(files);
    Engine engine;
    LogCapture quiet;
    std::vector<std::string> out;
    if (!folder.open(engine)) return {"the folder does not open"};
    const ContentErrors errors = folder.library()->validateAll(engine);
    for (const auto& e : errors.all()) out.push_back(e.str());
    return out;
}

TEST(DrawnShapeCheck, ARendererThatWouldDrawNothingIsRefusedAtItsPlace) {
    struct Case {
        const char* what;
        std::string objects;
        std::string problem;  // empty: valid
    };
    // The material is sound, so in the cases that use this renderer only the size, radius or scale
    // is left to refuse.
    const std::string renderer = R"J({"class": "MeshRenderer", "material": "Stone"})J";
    // The pointer names the renderer and not the collider: with a collider listed first the
    // renderer is components/1, without one it is components/0. In the list case Stone at index 0
    // is accepted, so the problem points at materials/1.
    const Case cases[] = {
        {"a sound box",
         R"J({"name": "Crate", "components": [{"class": "BoxCollider", "size": [1, 2, 1]}, )J" + renderer + "]}", ""},
        {"a box of no depth",
         R"J({"name": "Crate", "components": [{"class": "BoxCollider", "size": [1, 2, 0]}, )J" + renderer + "]}",
         "scenes/Main.json: /objects/0/components/1: draws nothing: its BoxCollider's size [1.0,2.0,0.0] has a side"},
        {"a negative scale", R"J({"name": "Crate", "scale": [1, -1, 1], "components": [)J" + renderer + "]}",
         "/objects/0/components/0: draws nothing: its object's scale [1.0,-1.0,1.0]"},
        {"a parent scaled to nothing",
         R"J({"name": "Group", "scale": [0, 0, 0], "children": [{"name": "Crate", "components": [)J" + renderer +
             "]}]}",
         "/objects/0/children/0/components/0: draws nothing: a parent's scale"},
        {"a sphere of no radius",
         R"J({"name": "Ball", "components": [{"class": "SphereCollider", "radius": 0}, )J" + renderer + "]}",
         "draws nothing: its SphereCollider's radius 0.0 is zero or below"},
        {"a sound as a material",
         R"J({"name": "Crate", "components": [{"class": "MeshRenderer", "material": "Thud"}]})J",
         "/objects/0/components/0/material: \"Thud\" is not a material"},
        {"a sound in a body's list",
         R"J({"name": "Body", "components": [{"class": "SkinnedMeshRenderer", "materials": ["Stone", "Thud"]}]})J",
         "/objects/0/components/0/materials/1: \"Thud\" is not a material"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = validate(c.objects);
        std::string all;
        for (const auto& p : problems) all += p + "\n";
        if (c.problem.empty()) {
            EXPECT_TRUE(problems.empty()) << c.what << ":\n" << all;
            continue;
        }
        // One fault must give one report, so a second message about the same object fails the case
        // too. The assert also guards the call to front() below.
        ASSERT_EQ(problems.size(), 1u) << c.what << ":\n" << all;
        // Compared as a part of the text, because some expectations leave out the file name or the
        // end of the sentence.
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << c.what << ":\n" << all;
    }
}

}  // namespace
}  // namespace cb
