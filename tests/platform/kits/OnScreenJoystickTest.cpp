// The on-screen stick: deflection from a touch, the movement axes it is limited to, and silence
// while it is switched off.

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

}  // namespace
}  // namespace cb::test
