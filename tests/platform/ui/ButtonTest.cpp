// Buttons: a press runs the click bindings only on an interactable button that is enabled on an
// active object.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

using test::Frames;

// Records the calls that button bindings make, so the tests can see which bindings ran, in what
// order and with what argument. Each test loads the kMenu scene afresh, calls click() on buttons
// found by path and checks the calls kept on /Target or the log. The class has to be registered
// before a scene that names it is loaded.
class Clicked : public Component {
public:
    std::vector<std::string> calls;
    void Press() { calls.push_back("Press"); }
    void Mode(std::string m) { calls.push_back("Mode " + m); }
    // Acts on the object holding this component, so /Panel.Hide switches off the parent of the
    // Close button.
    void Hide() { object().setActive(false); }
};

// Runs during static initialization, ahead of the tests. The op names are what the bindings in
// kMenu write after the dot, so the two must match.
const bool registered = registerClass<Clicked>("TestClicked", [](auto& c) {
    c.op("Press", &Clicked::Press).op("Mode", &Clicked::Mode).op("Hide", &Clicked::Hide);
});

// Locked, Off and Inner each have a single cause for refusal: not interactable, not enabled, or
// under an inactive parent.
const char* kMenu = R"J([
  {"name": "Target", "components": [{"class": "TestClicked"}]},
  {"name": "Panel", "components": [{"class": "TestClicked"}], "children": [
    {"name": "Play", "components": [{"class": "Button",
        "onClick": ["/Target.Press", "/Target.Mode(\"Mode1\")"]}]},
    {"name": "Locked", "components": [{"class": "Button", "interactable": false, "onClick": ["/Target.Press"]}]},
    {"name": "Off", "components": [{"class": "Button", "enabled": false, "onClick": ["/Target.Press"]}]},
    {"name": "Close", "components": [{"class": "Button", "onClick": ["/Panel.Hide", "/Target.Press"]}]}
  ]},
  {"name": "Hidden", "active": false, "children": [
    {"name": "Inner", "components": [{"class": "Button", "onClick": ["/Target.Press"]}]}
  ]}
])J";

TEST(Button, APressRunsItsBindingsInOrderWithTheirArguments) {
    test::WidgetScene s(kMenu);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* target = s.component<Clicked>("/Target");
    EXPECT_TRUE(s.component<Button>("/Panel/Play")->click());
    EXPECT_EQ(target->calls, (std::vector<std::string>{"Press", "Mode Mode1"}));
    EXPECT_EQ(s.component<Button>("/Panel/Play")->clickCount(), 1u);
}

TEST(Button, RefusesPressesWhenNotInteractableDisabledOrInactive) {
    test::WidgetScene s(kMenu);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* target = s.component<Clicked>("/Target");
    struct Case {
        const char* path;
    } cases[] = {{"/Panel/Locked"}, {"/Panel/Off"}, {"/Hidden/Inner"}};
    for (const auto& c : cases) {
        auto* button = s.component<Button>(c.path);
        ASSERT_TRUE(button) << c.path;
        EXPECT_FALSE(button->click()) << c.path;
        EXPECT_EQ(button->clickCount(), 0u) << c.path;
    }
    // All three buttons bind /Target.Press, so an empty list shows that no binding ran.
    EXPECT_TRUE(target->calls.empty());

    // Each refusal lifts once its cause does.
    s.component<Button>("/Panel/Locked")->setInteractable(true);
    s.component<Button>("/Panel/Off")->setEnabled(true);
    s.object("/Hidden")->setActive(true);
    for (const auto& c : cases) EXPECT_TRUE(s.component<Button>(c.path)->click()) << c.path;
    EXPECT_EQ(target->calls.size(), 3u);

    // And comes back with it.
    s.object("/Panel")->setActive(false);
    // Locked was made interactable above, so only the inactive parent can refuse this press.
    EXPECT_FALSE(s.component<Button>("/Panel/Locked")->click());
}

TEST(Button, APressThatHidesItsOwnPanelStillFinishesItsBindings) {
    test::WidgetScene s(kMenu);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* close = s.component<Button>("/Panel/Close");
    EXPECT_TRUE(close->click());
    EXPECT_FALSE(s.object("/Panel")->activeInHierarchy());
    // Hide is bound before Press, so Press is recorded only if the bindings carry on after the
    // button has become inactive.
    EXPECT_EQ(s.component<Clicked>("/Target")->calls, (std::vector<std::string>{"Press"}));
    EXPECT_FALSE(close->click());
}

TEST(Button, ABindingWhoseTargetIsGoneIsSkippedWithALine) {
    test::WidgetScene s(kMenu);
    ASSERT_TRUE(s.loaded) << s.report();
    s.object("/Target")->destroy();
    s.run(Frames{1});
    LogCapture capture;
    EXPECT_TRUE(s.component<Button>("/Panel/Play")->click());
    // Play has two bindings on /Target, hence two lines, and the press itself still counts as
    // made.
    EXPECT_EQ(capture.count("its target is gone"), 2u);
}

}  // namespace
}  // namespace cb
