// Text labels: the text and the colour a scene file gives them.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

// The cases cover eight hex digits, six hex digits, four numbers, three numbers and no colour at
// all; where the file leaves alpha out, it is 1.
TEST(Text, TheColourComesFromTheFileInEachSpellingAndIsWhiteUnlessTold) {
    test::WidgetScene s(R"J([
      {"name": "Hex", "components": [{"class": "Text", "text": "Mission", "color": "#ff800040"}]},
      {"name": "Opaque", "components": [{"class": "Text", "color": "#0000ff"}]},
      {"name": "Rgba", "components": [{"class": "Text", "color": [0.2, 0.4, 0.6, 0.5]}]},
      {"name": "Rgb", "components": [{"class": "Text", "color": [1, 0, 0]}]},
      {"name": "Plain", "components": [{"class": "Text", "text": "Coins: 0"}]}
    ])J");
    // Stops here on a failed load, because the lookups below are dereferenced without a null
    // check.
    ASSERT_TRUE(s.loaded) << s.report();
    const Color hex = s.component<Text>("/Hex")->color();
    EXPECT_EQ(hex.r, 1.0f);
    // The digits of #ff800040 are read in the order r, g, b, a: 0x80 is 128 and 0x40 is 64, each
    // divided by 255.
    EXPECT_NEAR(hex.g, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(hex.b, 0.0f);
    EXPECT_NEAR(hex.a, 64.0f / 255.0f, 1e-6);
    EXPECT_EQ(s.component<Text>("/Hex")->text(), "Mission");
    EXPECT_EQ(s.component<Text>("/Opaque")->color(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(s.component<Text>("/Rgba")->color(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(s.component<Text>("/Rgb")->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(s.component<Text>("/Plain")->color(), (Color{1, 1, 1, 1}));

    Text& label = *s.component<Text>("/Plain");
    label.setColor({0, 0, 0, 1});
    EXPECT_EQ(label.color(), (Color{0, 0, 0, 1}));
    EXPECT_EQ(label.text(), "Coins: 0") << "the colour leaves the text alone";
}

TEST(Text, AColourOfTheWrongShapeIsRefusedWithItsLocation) {
    // Made before the scene so that it is listening during the load; the scene's own capture
    // passes its lines on to this one.
    LogCapture log;
    test::WidgetScene s(R"J([{"name": "Label", "components": [{"class": "Text", "color": [1, 0]}]}])J");
    EXPECT_FALSE(s.loaded);
    // The location counts from zero: the first object, and its first component.
    EXPECT_TRUE(log.contains("/objects/0/components/0/color: expected a colour"));
}

}  // namespace
}  // namespace cb
