// Images: the fill amount is held in 0..1 whichever way it is written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

// Checks that an Image holds its fill amount in 0 to 1 when it is written by the setter, through
// the reflected field or from a scene file. The table of written and held values drives the
// parameterized test of the first two ways, and a loaded scene covers the third. The last test
// expects a load that names an unknown sprite to fail.
struct FillCase {
    const char* name;
    float written;
    float held;
};

// NaN needs its own row because every ordered comparison with it is false, so a clamp built on
// comparisons can let it through.
const FillCase kFillCases[] = {
    {"inside", 0.25f, 0.25f},
    {"low end", 0.0f, 0.0f},
    {"high end", 1.0f, 1.0f},
    {"below", -0.5f, 0.0f},
    {"above", 1.75f, 1.0f},
    {"far above", 1e30f, 1.0f},
    {"minus infinity", -std::numeric_limits<float>::infinity(), 0.0f},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f},
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, IsHeldInZeroToOneBySetterScriptAndFile) {
    const FillCase& c = GetParam();
    Engine engine;
    auto& image = engine.createObject("Bar").addComponent<Image>();

    image.setFillAmount(c.written);
    EXPECT_EQ(image.fillAmount(), c.held) << "setter";

    // 0.5 is not a held value in any row, so the check after the field write cannot pass on what
    // the setter left behind.
    image.setFillAmount(0.5f);
    const FieldInfo* field = image.classInfo()->field("fillAmount");
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->setScalar(image, -1, ScalarValue(c.written)));
    EXPECT_EQ(image.fillAmount(), c.held) << "script";
    auto read = field->getScalar(image, -1);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<float>(*read), c.held) << "script read";
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFill, ::testing::ValuesIn(kFillCases), [](const auto& param) {
    std::string n = param.param.name;
    // GoogleTest takes only letters, digits and underscores here, so "low end" becomes low_end.
    // Row names must stay distinct after this.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(Image, FillAmountFromTheSceneFileIsHeldToo) {
    test::WidgetScene s(R"J([
      {"name": "Over", "components": [{"class": "Image", "fillAmount": 3, "color": "#00ff00", "sprite": "Bar"}]},
      {"name": "Under", "components": [{"class": "Image", "fillAmount": -2.5}]},
      {"name": "Plain", "components": [{"class": "Image"}]},
      {"name": "Label", "components": [{"class": "Text", "text": "Coins: 0"}]}
    ])J");
    ASSERT_TRUE(s.loaded) << s.report();
    EXPECT_EQ(s.component<Image>("/Over")->fillAmount(), 1.0f);
    EXPECT_EQ(s.component<Image>("/Under")->fillAmount(), 0.0f);
    EXPECT_EQ(s.component<Image>("/Plain")->fillAmount(), 1.0f);  // a full bar unless told
    EXPECT_EQ(s.component<Image>("/Over")->color(), (Color{0, 1, 0, 1}));
    // The sprite resolves because the default resources of WidgetScene list one named Bar.
    EXPECT_EQ(s.component<Image>("/Over")->sprite().name, "Bar");
    EXPECT_EQ(s.component<Text>("/Label")->text(), "Coins: 0");
}

TEST(Image, AnUnknownSpriteIsRefusedAtLoad) {
    test::WidgetScene s(R"J([{"name": "Bar", "components": [{"class": "Image", "sprite": "Nope"}]}])J");
    EXPECT_FALSE(s.loaded);
    // Without a library the && stops before the scene is searched; with one, /Bar must not be
    // found there.
    EXPECT_FALSE(s.library() && s.engine.scene().find("/Bar"));
}

}  // namespace
}  // namespace cb
