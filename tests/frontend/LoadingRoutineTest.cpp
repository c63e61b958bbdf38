// The loading routine as its three owners start it: one routine per owner however often its
// button is pressed, so the bar always takes TimeLoadNextScene to fill.
#include <gtest/gtest.h>

#include "frontend/LevelSelection.h"
#include "frontend/MyMainMenu.h"
#include "frontend/PlayerSelection.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;

// Plain pointers to objects that the stage's engine holds, filled in while the scene is built so
// that the test can read them afterwards. They are usable only while that stage lives.
struct LoadingParts {
    SceneObject* panel = nullptr;
    Slider* bar = nullptr;
    Text* percentage = nullptr;
};

// Puts the owner on `root` and gives it the loading panel, bar and label, the next scene and 2 s.
template <typename Owner, Ref<SceneObject> Owner::*Panel>
Component& place(SceneObject& root, const LoadingParts& parts) {
    Owner& owner = root.addComponent<Owner>();
    // The panel is reached through a member pointer because the owners spell that field
    // differently, `Loading_Panel` in one and `LoadingPanel` in the others. The remaining fields
    // have the same names in all three, so they are set directly.
    owner.*Panel = parts.panel;
    owner.LoadingBar = parts.bar;
    owner.LoadingPercentage = parts.percentage;
    owner.Scene_Name.name = "Next";
    owner.TimeLoadNextScene = 2;
    return owner;
}

// Hides the owner's type behind names and one function pointer type. This works because each
// instance of `place` returns a plain `Component&`.
struct Case {
    const char* className;
    const char* press;
    Component& (*place)(SceneObject&, const LoadingParts&);
};
const Case kOwners[] = {
    {"MyMainMenu", "PlaY", place<MyMainMenu, &MyMainMenu::Loading_Panel>},
    {"PlayerSelection", "OnNext", place<PlayerSelection, &PlayerSelection::LoadingPanel>},
    {"LevelSelection", "Next_on_Levels", place<LevelSelection, &LevelSelection::LoadingPanel>},
};

TEST(LoadingRoutine, ASecondPressStartsNoSecondRoutineSoTheBarStillTakesItsTime) {
    for (const auto& c : kOwners) {
        SCOPED_TRACE(c.className);
        // The stage is made anew for each owner, so the scene loaded at the end of one round
        // cannot satisfy the next.
        test::Stage stage;
        stage.emptyScenes({"Front", "Next"});
        LoadingParts parts;
        Component* owner = nullptr;
        stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& root = e.createObject("Front");
            parts.panel = &e.createObject("LoadingPanel", &root);
            parts.panel->setActive(false);
            parts.bar = &e.createObject("LoadingBar", parts.panel).addComponent<Slider>();
            parts.percentage = &e.createObject("LoadingPercentage", parts.panel).addComponent<Text>();
            owner = &c.place(root, parts);
            return root;
        });
        stage.run(Frames{1});  // start-up
        // The press is looked up by name in the class registry, which lets one loop drive three
        // unrelated types. The assertion ends the test before a missing operation would be called
        // through null.
        const OpInfo* press = ClassInfo::find(c.className)->op(c.press);
        ASSERT_NE(press, nullptr);

        press->call(*owner, {});
        press->call(*owner, {});  // a double tap
        EXPECT_TRUE(parts.panel->activeSelf());
        stage.run(Frames{30});
        press->call(*owner, {});  // a press through the panel, half a second later
        stage.run(Frames{30});
        // Sixty frames make one second, half of the 2 s. A second routine moving the same bar
        // would have pushed it past 0.5, and a restart by the third press would have left it
        // below.
        EXPECT_NEAR(parts.bar->value(), 0.5f, 1e-4f);
        EXPECT_EQ(parts.percentage->text(), "50%");
        // This brings the total to 119 of 120 frames, or 99.2 percent, which the label shows as
        // 99%. The scene must not change yet.
        stage.run(Frames{59});
        EXPECT_EQ(parts.percentage->text(), "99%");
        EXPECT_EQ(stage.sceneName(), "") << "the next scene waits for the full bar";
        // Only one more frame is needed to fill the bar; the other two leave room for the scene
        // change itself.
        stage.run(Frames{3});
        EXPECT_EQ(stage.sceneName(), "Next");
    }
}

TEST(LoadingRoutine, AfterTheOwnerWasSwitchedOffAPressLoadsAgain) {
    // Deactivating the owner's object stops its routine; the guard must not hold a stopped one.
    test::Stage stage;
    stage.emptyScenes({"Front", "Next"});
    LoadingParts parts;
    MyMainMenu* menu = nullptr;
    SceneObject* menuObject = nullptr;
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& root = e.createObject("Front");
        parts.panel = &e.createObject("LoadingPanel", &root);
        parts.bar = &e.createObject("LoadingBar", parts.panel).addComponent<Slider>();
        parts.percentage = &e.createObject("LoadingPercentage", parts.panel).addComponent<Text>();
        // The menu object is a sibling of the loading panel, not its parent, so switching it off
        // stops the routine but leaves the panel and bar active and readable.
        menuObject = &e.createObject("Menu", &root);
        menu = static_cast<MyMainMenu*>(&place<MyMainMenu, &MyMainMenu::Loading_Panel>(*menuObject, parts));
        return root;
    });
    stage.run(Frames{1});
    menu->PlaY();
    stage.run(Frames{30});
    menuObject->setActive(false);
    menuObject->setActive(true);
    // Half a second passes with the owner active again. Had reactivation resumed the routine, the
    // bar would stand at 0.5 instead of the 0.25 it reached in the first 30 frames.
    stage.run(Frames{30});
    EXPECT_NEAR(parts.bar->value(), 0.25f, 1e-4f) << "the stopped routine moves the bar no further";
    menu->PlaY();
    // The new routine goes on from the bar's present value: three quarters of 2 s is 90 frames, so
    // 89 is one short. Starting again from zero would take 120, and the load 3 frames later would
    // not have happened.
    stage.run(Frames{89});
    EXPECT_EQ(stage.sceneName(), "") << "a quarter of the bar was left: 1.5 s more";
    stage.run(Frames{3});
    EXPECT_EQ(stage.sceneName(), "Next");
}

}  // namespace
}  // namespace cb
