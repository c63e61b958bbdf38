// Sliders: the value is held in the range, and a change is told to the bindings with the value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Slider.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

// Collects what slider bindings pass on, so the tests can tell which changes were announced and
// with what value. The table-driven test checks how a bare Slider holds a written value by its
// range and whole-number setting. The scene tests load kSliders, change sliders found by path and
// read the lists kept by the listener on /Menu.
class Listener : public Component {
public:
    std::vector<float> volumes;
    std::vector<int> fixed;
    void Volume(float v) { volumes.push_back(v); }
    void Fixed(int v) { fixed.push_back(v); }
};

// Volume is bound without an argument and so receives the slider's value, while Fixed is bound as
// Fixed(7) and receives 7 whatever the value is.
const bool registered = registerClass<Listener>(
    "TestListener", [](auto& c) { c.op("Volume", &Listener::Volume).op("Fixed", &Listener::Fixed); });

// Levels and Low are given values outside their own ranges, 42 in 1 to 10 and -1 in 2 to 4, so
// loading has to hold them.
const char* kSliders = R"J([
  {"name": "Menu", "components": [{"class": "TestListener"}]},
  {"name": "Sound", "components": [{"class": "Slider", "value": 0.5, "onValueChanged": ["/Menu.Volume", "/Menu.Fixed(7)"]}]},
  {"name": "Levels", "components": [{"class": "Slider", "minValue": 1, "maxValue": 10, "wholeNumbers": true, "value": 42,
                                     "onValueChanged": ["/Menu.Volume"]}]},
  {"name": "Low", "components": [{"class": "Slider", "minValue": 2, "maxValue": 4, "value": -1}]}
])J";

struct HoldCase {
    const char* name;
    float minValue, maxValue;
    bool whole;
    float written, held;
};

// An upside-down range still spans its two ends: with 5 and 1, a written 9 is held at 5 and 0 at
// 1. With whole numbers, -2.2 rounds to -2 and is then held at the minimum, 1. The NaN row uses a
// minimum of 0.2 so that the result cannot be mistaken for a plain zero.
const HoldCase kHoldCases[] = {
    {"inside", 0, 1, false, 0.4f, 0.4f},
    {"below", 0, 1, false, -3, 0},
    {"above", 0, 1, false, 7, 1},
    {"NaN reads as the minimum", 0.2f, 1, false, std::numeric_limits<float>::quiet_NaN(), 0.2f},
    {"wide range", -50, 50, false, -49.5f, -49.5f},
    {"upside-down range", 5, 1, false, 9, 5},
    {"upside-down range below", 5, 1, false, 0, 1},
    {"whole numbers round", 0, 10, true, 3.6f, 4},
    {"whole numbers round then clamp", 0, 10, true, 10.4f, 10},
    {"whole numbers below", 1, 10, true, -2.2f, 1},
};

class SliderHold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(SliderHold, HoldsTheValueInTheRange) {
    const HoldCase& c = GetParam();
    Engine engine;
    auto& slider = engine.createObject("S").addComponent<Slider>();
    slider.setMinValue(c.minValue);
    slider.setMaxValue(c.maxValue);
    slider.setWholeNumbers(c.whole);
    // Written after the range and the whole-number setting, so the value is held by the rules of
    // the row.
    slider.setValue(c.written);
    EXPECT_EQ(slider.value(), c.held);
    slider.setValueWithoutNotify(c.written);
    EXPECT_EQ(slider.value(), c.held);
    const FieldInfo* field = slider.classInfo()->field("value");
    ASSERT_TRUE(field->setScalar(slider, -1, ScalarValue(c.written)));
    EXPECT_EQ(std::get<float>(*field->getScalar(slider, -1)), c.held);
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderHold, ::testing::ValuesIn(kHoldCases), [](const auto& param) {
    std::string n = param.param.name;
    // Spaces and hyphens are not allowed in GoogleTest names, so "upside-down range" becomes
    // upside_down_range.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(Slider, ValuesFromTheFileAreHeldInTheRangeTheFileGives) {
    test::WidgetScene s(kSliders);
    ASSERT_TRUE(s.loaded) << s.report();
    EXPECT_EQ(s.component<Slider>("/Sound")->value(), 0.5f);
    EXPECT_EQ(s.component<Slider>("/Levels")->value(), 10.0f);
    EXPECT_EQ(s.component<Slider>("/Low")->value(), 2.0f);
    EXPECT_TRUE(s.component<Listener>("/Menu")->volumes.empty()) << "loading notifies nobody";
}

TEST(Slider, AChangeRunsTheBindingsWithTheHeldValueOrTheirOwnArgument) {
    test::WidgetScene s(kSliders);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* sound = s.component<Slider>("/Sound");
    auto* menu = s.component<Listener>("/Menu");

    EXPECT_TRUE(sound->setValue(0.4f));
    EXPECT_TRUE(sound->setValue(3.0f));  // held at 1
    // The listener gets the value after holding: the written 3 arrives as 1.
    EXPECT_EQ(menu->volumes, (std::vector<float>{0.4f, 1.0f}));
    EXPECT_EQ(menu->fixed, (std::vector<int>{7, 7}));

    EXPECT_FALSE(sound->setValue(1.0f)) << "the same value is no change";
    // 8 is held to 1 before it is compared with the current value, so nothing changes and no
    // binding runs.
    EXPECT_FALSE(sound->setValue(8.0f)) << "held to the value it already has";
    EXPECT_TRUE(sound->setValueWithoutNotify(0.1f));
    EXPECT_EQ(sound->value(), 0.1f);
    // Still the two entries from before: neither the refused writes nor the silent one reached the
    // listener.
    EXPECT_EQ(menu->volumes.size(), 2u);
}

TEST(Slider, MovingTheRangeReholdsTheValueAndNotifiesOnlyAChange) {
    test::WidgetScene s(kSliders);
    ASSERT_TRUE(s.loaded) << s.report();
    auto* levels = s.component<Slider>("/Levels");
    auto* menu = s.component<Listener>("/Menu");
    levels->setMaxValue(20);  // 10 stays inside
    EXPECT_TRUE(menu->volumes.empty());
    // The value 10 no longer fits, so it moves to 6 and the bindings run.
    levels->setMaxValue(6);
    EXPECT_EQ(levels->value(), 6.0f);
    // Needed so that 5.5 can be held unrounded. The value stays 6 here, so nothing is announced.
    levels->setWholeNumbers(false);
    levels->setValue(5.5f);
    levels->setWholeNumbers(true);  // 5.5 rounds to 6
    EXPECT_EQ(levels->value(), 6.0f);
    // One entry each for the maximum of 6, the write of 5.5 and the return to whole numbers. The
    // maximum of 20 and the switch to fractions left the value alone and added none.
    EXPECT_EQ(menu->volumes, (std::vector<float>{6.0f, 5.5f, 6.0f}));
}

}  // namespace
}  // namespace cb
