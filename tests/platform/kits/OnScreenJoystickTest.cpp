// The on-screen stick: deflection from a touch, the movement axes it is limited to, silence while
// it is switched off, and the pointer taking hold of it inside its rectangle.

#include <gtest/gtest.h>

#include "platform/kits/character/OnScreenJoystick.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

struct AxesCase {
    const char* name;
    JoystickAxes axes;
    float horizontal;
    float vertical;
};

class JoystickAxesTest : public ::testing::TestWithParam<AxesCase> {};

TEST_P(JoystickAxesTest, GivesOnlyTheAxesItIsSetTo) {
    const AxesCase& c = GetParam();
    KitScene scene(
        R"J([{"name": "Stick", "components": [{"class": "OnScreenJoystick", "range": 100, "deadZone": 0}]}])J");
    auto* stick = scene.component<OnScreenJoystick>("/Stick");
    ASSERT_NE(stick, nullptr);
    stick->setAxes(c.axes);
    stick->press(60, -80);  // on the rim: a full deflection
    EXPECT_NEAR(stick->horizontal(), c.horizontal, 1e-4f);
    EXPECT_NEAR(stick->vertical(), c.vertical, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Axes, JoystickAxesTest,
                         ::testing::Values(AxesCase{"Both", JoystickAxes::Both, 0.6f, -0.8f},
                                           AxesCase{"HorizontalOnly", JoystickAxes::Horizontal, 0.6f, 0.0f},
                                           AxesCase{"VerticalOnly", JoystickAxes::Vertical, 0.0f, -0.8f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OnScreenJoystick, BeyondTheRimIsFullDeflectionAndTheDeadZoneReadsZero) {
    KitScene scene(
        R"J([{"name": "Stick", "components": [{"class": "OnScreenJoystick", "range": 100, "deadZone": 0.1}]}])J");
    auto* stick = scene.component<OnScreenJoystick>("/Stick");
    stick->press(500, 0);
    EXPECT_FLOAT_EQ(stick->horizontal(), 1.0f);
    stick->press(5, 0);
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.0f);
    stick->press(55, 0);
    EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-4f) << "the dead zone is taken off the travel";
}

TEST(OnScreenJoystick, SwitchedOffItReadsZeroAndLetsGo) {
    KitScene scene(R"J([{"name": "Stick", "components": [{"class": "OnScreenJoystick", "enabled": false}]}])J");
    auto* stick = scene.component<OnScreenJoystick>("/Stick");
    stick->press(100, 100);
    EXPECT_FLOAT_EQ(stick->horizontal(), 0.0f);
    stick->setEnabled(true);
    stick->setAxes(JoystickAxes::Both);  // as a level switches it on
    EXPECT_GT(stick->vertical(), 0.5f);
    stick->setEnabled(false);
    stick->setEnabled(true);
    EXPECT_FALSE(stick->pressed());
    // No touch: the keys stand in.
    scene.engine.input().setKey(KeyCode::D, true);
    EXPECT_FLOAT_EQ(stick->horizontal(), 1.0f);
}

// A 1920 x 1080 canvas with the stick in its bottom left corner: a 320-unit square 80 units in from
// both edges, so its middle is at (240, 840) and its rim 160 units out.
constexpr const char* kStickOnCanvas = R"J([{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
  {"name": "Stick", "components": [
    {"class": "WidgetRect", "anchor": "bottom left", "position": [80, -80], "size": [320, 320]},
    {"class": "OnScreenJoystick", "range": 160, "deadZone": 0}]}]}])J";

TEST(OnScreenJoystick, APressInsideItsRectangleHoldsTheHandleThroughTheDragUntilThePointerGoesUp) {
    KitScene scene(kStickOnCanvas);
    auto* stick = scene.component<OnScreenJoystick>("/Canvas/Stick");
    ASSERT_NE(stick, nullptr);
    ASSERT_TRUE(stick->box().has_value());
    EXPECT_EQ(*stick->box(), (WidgetBox{{80, 680}, {320, 320}}));

    Input& input = scene.engine.input();
    input.pointerPress({250, 830});
    scene.run(Frames{1});
    EXPECT_TRUE(stick->pressed());
    EXPECT_NEAR(stick->horizontal(), 10.0f / 160, 1e-4f);
    EXPECT_NEAR(stick->vertical(), 10.0f / 160, 1e-4f) << "up the screen is up the stick";

    // Dragged out of the rectangle it still follows, held at the rim.
    input.pointerMove({240 - 600, 840});
    scene.run(Frames{1});
    EXPECT_FLOAT_EQ(stick->horizontal(), -1.0f);
    EXPECT_NEAR(stick->vertical(), 0.0f, 1e-4f);
    input.pointerMove({240, 840 + 80});
    scene.run(Frames{1});
    EXPECT_NEAR(stick->vertical(), -0.5f, 1e-4f);

    input.pointerRelease({240, 920});
    scene.run(Frames{1});
    EXPECT_FALSE(stick->pressed());
    EXPECT_FLOAT_EQ(stick->vertical(), 0.0f);
}

TEST(OnScreenJoystick, APressOutsideItsRectangleOrWhileItIsHiddenLeavesItAlone) {
    KitScene scene(kStickOnCanvas);
    auto* stick = scene.component<OnScreenJoystick>("/Canvas/Stick");
    ASSERT_NE(stick, nullptr);
    Input& input = scene.engine.input();

    // Just right of its right edge, then dragged across it.
    input.pointerPress({400, 840});
    scene.run(Frames{1});
    input.pointerMove({240, 700});
    scene.run(Frames{1});
    EXPECT_FALSE(stick->pressed());
    EXPECT_FLOAT_EQ(stick->vertical(), 0.0f);
    input.pointerRelease({240, 700});
    scene.run(Frames{1});

    // Hidden with the rest of the controls: a press on it does nothing, and showing it again
    // afterwards does not pick up the old press.
    scene.object("/Canvas")->setActive(false);
    input.pointerPress({240, 700});
    scene.run(Frames{1});
    scene.object("/Canvas")->setActive(true);
    scene.run(Frames{2});
    EXPECT_FALSE(stick->pressed());
    EXPECT_FLOAT_EQ(stick->vertical(), 0.0f);
    input.pointerRelease({240, 700});

    // A script's own press is not let go by the pointer staying up.
    stick->press(0, 160);
    scene.run(Frames{2});
    EXPECT_FLOAT_EQ(stick->vertical(), 1.0f);
}

TEST(OnScreenJoystick, OffEveryCanvasOrWithoutAWidgetRectItHasNoRectangle) {
    KitScene scene(R"J([{"name": "Loose", "components": [{"class": "WidgetRect"}, {"class": "OnScreenJoystick"}]},
      {"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
        {"name": "Bare", "components": [{"class": "OnScreenJoystick"}]}]}])J");
    EXPECT_FALSE(scene.component<OnScreenJoystick>("/Loose")->box().has_value());
    EXPECT_FALSE(scene.component<OnScreenJoystick>("/Canvas/Bare")->box().has_value());
}

}  // namespace
}  // namespace cb::test
