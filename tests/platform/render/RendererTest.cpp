// Mesh renderers and cameras: materials kept in step, visibility and the main camera.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

// Plain names let a whole list be compared, order included, in one check.
std::vector<std::string> namesOf(std::span<const ResourceRef> refs) {
    std::vector<std::string> out;
    for (const auto& r : refs) out.push_back(r.name);
    return out;
}

// Many lists Blue before Red so that the first entry can be told from the rest. Both cameras carry
// the MainCamera tag, and the disabled one comes first, so the main camera test can tell scene
// order from the enabled flag.
const char* kBodies = R"J([
  {"name": "One", "components": [{"class": "SkinnedMeshRenderer", "material": "Red"}]},
  {"name": "Many", "components": [{"class": "MeshRenderer", "materials": ["Blue", "Red"]}]},
  {"name": "Bare", "components": [{"class": "MeshRenderer"}]},
  {"name": "Hidden", "components": [{"class": "MeshRenderer", "enabled": false, "material": "Red"}]},
  {"name": "MapCamera", "tag": "MainCamera", "components": [{"class": "Camera", "enabled": false, "orthographic": true,
                                                             "orthographicSize": 80}]},
  {"name": "PlayerCamera", "tag": "MainCamera", "components": [{"class": "Camera", "farClipPlane": 300}]}
])J";

// A single "material" reads as a list of one, and material() gives the first entry of a longer
// list. With neither key the list is empty and material() is a reference that tests false.
TEST(Renderer, OneMaterialOrAListReadAsOneListFromTheFile) {
    test::WidgetScene s(kBodies);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* one = s.component<SkinnedMeshRenderer>("/One");
    auto* many = s.component<MeshRenderer>("/Many");
    auto* bare = s.component<MeshRenderer>("/Bare");
    EXPECT_EQ(one->material().name, "Red");
    EXPECT_EQ(namesOf(one->materials()), (std::vector<std::string>{"Red"}));
    EXPECT_EQ(many->material().name, "Blue");
    EXPECT_EQ(namesOf(many->materials()), (std::vector<std::string>{"Blue", "Red"}));
    EXPECT_FALSE(bare->material());
    EXPECT_TRUE(bare->materials().empty());
}

TEST(Renderer, SettingOneMaterialOrTheListKeepsTheOtherInStep) {
    test::WidgetScene s(kBodies);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* many = s.component<MeshRenderer>("/Many");
    many->setMaterial(ResourceRef{"Red"});
    // Setting the single material replaces only the first entry: Blue, Red becomes Red, Red, and
    // the list keeps its length.
    EXPECT_EQ(namesOf(many->materials()), (std::vector<std::string>{"Red", "Red"}));
    many->setMaterials({ResourceRef{"Blue"}});
    EXPECT_EQ(many->material().name, "Blue");
    many->setMaterials({});
    EXPECT_FALSE(many->material());
    EXPECT_TRUE(many->materials().empty());
    // One change for each of the three setter calls above; the materials read from the file are
    // not counted.
    EXPECT_EQ(many->materialChanges(), 3u);

    LogCapture capture;
    auto* one = s.component<SkinnedMeshRenderer>("/One");
    one->setMaterial(ResourceRef{"Plaid"});
    // The warning gives the component's class and object path, so the wrong name can be traced to
    // its place in the scene.
    EXPECT_TRUE(capture.contains("SkinnedMeshRenderer /One: no material named \"Plaid\""));
    EXPECT_EQ(one->material().name, "Plaid") << "set all the same: the renderer shows what it was asked";
}

// Visibility needs both the component enabled and its object active: Hidden appears once enabled,
// while Many vanishes with its object though its own flag stays on.
TEST(Renderer, TheEnabledFlagIsVisibility) {
    test::WidgetScene s(kBodies);
    ASSERT_TRUE(s.loaded) << s.report();
    EXPECT_FALSE(s.component<MeshRenderer>("/Hidden")->visible());
    EXPECT_TRUE(s.component<MeshRenderer>("/Many")->visible());
    s.component<MeshRenderer>("/Hidden")->setEnabled(true);
    s.object("/Many")->setActive(false);
    EXPECT_TRUE(s.component<MeshRenderer>("/Hidden")->visible());
    EXPECT_FALSE(s.component<MeshRenderer>("/Many")->visible());
}

TEST(Camera, TheMainCameraIsTheFirstRenderingOneTaggedMainCamera) {
    test::WidgetScene s(kBodies);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* map = s.component<Camera>("/MapCamera");
    auto* player = s.component<Camera>("/PlayerCamera");
    EXPECT_TRUE(map->orthographic());
    EXPECT_EQ(map->orthographicSize(), 80.0f);
    EXPECT_EQ(player->farClipPlane(), 300.0f);
    // MapCamera sets no farClipPlane, so this is the default.
    EXPECT_EQ(map->farClipPlane(), 1000.0f);
    // The lookup follows the current flags on each call. MapCamera is passed over while disabled,
    // wins by scene order once enabled even though PlayerCamera is still on, and with both off the
    // result is null.
    EXPECT_EQ(Camera::main(s.engine), player);
    map->setEnabled(true);
    EXPECT_EQ(Camera::main(s.engine), map);
    map->setEnabled(false);
    player->setEnabled(false);
    EXPECT_EQ(Camera::main(s.engine), nullptr);
}

}  // namespace
}  // namespace cb
