// The drawing view of a small scene: where rectangles land for each anchor, what is drawn and in
// which order, and which widget a click finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/DrawView.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Canvas.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb::test {
namespace {

// The anchor goes into the JSON as given, so a named anchor must bring its own quotes and a pair
// of fractions its brackets.
std::string rectOf(const char* anchor, const char* position = "[0, 0]") {
    return std::string(R"({"class": "WidgetRect", "anchor": )") + anchor + R"(, "position": )" + position +
           R"(, "size": [100, 50]})";
}

TEST(DrawView, AWidgetSitsOnItsAnchorMovedByItsPosition) {
    struct Case {
        const char* anchor;
        const char* position;
        Vec2 at;  // top left corner in a 1000 x 500 canvas
    } cases[] = {
        {R"("top left")", "[0, 0]", {0, 0}},   {R"("top left")", "[10, 20]", {10, 20}},
        {R"("center")", "[0, 0]", {450, 225}}, {R"("bottom right")", "[-20, -20]", {880, 430}},
        {R"("top")", "[0, 5]", {450, 5}},      {R"("left")", "[0, 0]", {0, 225}},
        {R"("bottom")", "[0, 0]", {450, 450}}, {"[0.25, 0.5]", "[0, 0]", {225, 225}},
    };
    for (const Case& c : cases) {
        WidgetScene s(R"([{"name": "Canvas", "components": [{"class": "Canvas", "size": [1000, 500]}], "children": [
            {"name": "Box", "components": [)" +
                      rectOf(c.anchor, c.position) + R"(, {"class": "Image"}]}]}])");
        ASSERT_TRUE(s.loaded) << s.report();
        DrawView view;
        view.collect(s.engine);
        ASSERT_EQ(view.widgets().size(), 1u) << c.anchor;
        EXPECT_EQ(view.widgets()[0].rect, (WidgetBox{c.at, {100, 50}})) << c.anchor << " " << c.position;
    }
}

TEST(DrawView, AnUnknownAnchorIsRefusedWithItsPlace) {
    // The capture must exist before the scene, whose constructor does the loading and so logs the
    // refusal.
    LogCapture capture;
    WidgetScene s(R"([{"name": "Canvas", "components": [{"class": "Canvas"}], "children": [
        {"name": "Box", "components": [)" +
                  rectOf(R"("middle")") + R"(]}]}])");
    EXPECT_FALSE(s.loaded);
    // The path counts from zero: the first object, its first child, that child's first component,
    // then the key at fault.
    EXPECT_TRUE(capture.contains("/objects/0/children/0/components/0/anchor: expected an anchor"));
}

// Panel covers x 200 to 600 and y 150 to 450, and its children are anchored inside it: Ok at x 300
// to 500, y 380 to 440; Cover at 350 to 450 both ways, overlapping Ok; Volume at x 250 to 550, y
// 150 to 190. Changing a size, or the order of Ok and Cover, changes what the tests below expect.
const char* kPanel = R"([
  {"name": "Eye", "components": [{"class": "Camera"}]},
  {"name": "Crate", "components": [{"class": "MeshRenderer", "materials": ["Red", "Blue"]}]},
  {"name": "Hidden Crate", "active": false, "components": [{"class": "MeshRenderer", "material": "Red"}]},
  {"name": "Loose", "components": [{"class": "Text", "text": "not on a canvas"}]},
  {"name": "Canvas", "components": [{"class": "Canvas", "size": [800, 600]}], "children": [
    {"name": "Panel", "components": [{"class": "WidgetRect", "anchor": "center", "size": [400, 300]},
                                     {"class": "Image", "color": "#ff000080", "fillAmount": 0.25, "sprite": "Bar"}],
     "children": [
      {"name": "Ok", "components": [{"class": "WidgetRect", "anchor": "bottom", "position": [0, -10], "size": [200, 60]},
                                    {"class": "Button"}],
       "children": [{"name": "Label", "components": [{"class": "Text", "text": "OK"}]}]},
      {"name": "Cover", "components": [{"class": "WidgetRect", "anchor": "bottom", "size": [100, 100]},
                                       {"class": "Button", "interactable": false}]},
      {"name": "Volume", "components": [{"class": "WidgetRect", "anchor": "top", "size": [300, 40]},
                                        {"class": "Slider", "minValue": 0, "maxValue": 10, "value": 5}]},
      {"name": "Off", "active": false, "components": [{"class": "Text", "text": "hidden"}]},
      {"name": "Muted", "components": [{"class": "Text", "enabled": false, "text": "disabled"}]}
    ]}
  ]}
])";

TEST(DrawView, DrawsWhatShowsInSceneOrderParentsFirst) {
    WidgetScene s(kPanel);
    ASSERT_TRUE(s.loaded) << s.report();
    DrawView view;
    view.collect(s.engine);
    ASSERT_EQ(view.cameras().size(), 1u);
    EXPECT_EQ(view.cameras()[0].object->name(), "Eye");
    ASSERT_EQ(view.renderers().size(), 1u) << "an inactive renderer is not drawn";
    ASSERT_EQ(view.renderers()[0].materials.size(), 2u);
    EXPECT_EQ(view.renderers()[0].materials[1].name, "Blue");

    std::vector<std::string> order;
    for (const DrawnWidget& w : view.widgets()) order.push_back(w.object->name());
    // Depth first: Label follows its parent Ok and precedes Ok's sibling Cover. Loose has no
    // canvas above it, Off is inactive and Muted's text is disabled, so none is listed. The
    // indexes below rely on this order.
    EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Ok", "Label", "Cover", "Volume"}));

    const DrawnWidget& panel = view.widgets()[0];
    EXPECT_EQ(panel.kind, WidgetKind::Image);
    EXPECT_EQ(panel.rect, (WidgetBox{{200, 150}, {400, 300}}));
    // The last two hex digits of the colour are its alpha: 0x80 is 128 out of 255.
    EXPECT_FLOAT_EQ(panel.color.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(panel.fill, 0.25f);
    ASSERT_NE(panel.sprite, nullptr);
    EXPECT_EQ(panel.sprite->name, "Bar");
    // x is 200 + (400 - 200) / 2 = 300, and y is 150 + (300 - 60) - 10 = 380.
    EXPECT_EQ(view.widgets()[1].rect, (WidgetBox{{300, 380}, {200, 60}})) << "inside the panel, not the canvas";
    EXPECT_EQ(view.widgets()[2].text, "OK");
    // Label has no WidgetRect of its own, so it takes its parent's whole rectangle.
    EXPECT_EQ(view.widgets()[2].rect, view.widgets()[1].rect) << "a label fills its button";
    EXPECT_FALSE(view.widgets()[3].interactable);
    EXPECT_EQ(view.widgets()[4].kind, WidgetKind::Slider);
    // The slider's fill is its value's place in its range: (5 - 0) / (10 - 0).
    EXPECT_FLOAT_EQ(view.widgets()[4].fill, 0.5f);

    // Collecting again reads the scene as it is now.
    s.object("/Canvas/Panel")->setActive(false);
    // The lists are replaced, not added to, so the camera count stays at one; the inactive Panel
    // takes its whole subtree with it.
    view.collect(s.engine);
    EXPECT_TRUE(view.widgets().empty());
    EXPECT_EQ(view.cameras().size(), 1u);
}

// Cover is not interactable and still wins over Ok, so a disabled button keeps the click from what
// lies beneath it.
TEST(DrawView, AClickFindsTheTopmostButtonOrSliderUnderIt) {
    WidgetScene s(kPanel);
    ASSERT_TRUE(s.loaded) << s.report();
    DrawView view;
    view.collect(s.engine);
    struct Case {
        Vec2 at;
        const char* found;  // null for nothing
    } cases[] = {
        {{310, 400}, "Ok"},      // the button's left edge, clear of the cover
        {{400, 420}, "Cover"},   // where the cover lies over the button: drawn later, on top
        {{400, 170}, "Volume"},  //
        {{250, 300}, nullptr},   // the panel's image takes no click
        {{10, 10}, nullptr},     // the bare canvas
        {{500, 440}, nullptr},   // just below the button: rectangles end before their far edge
    };
    for (const Case& c : cases) {
        const DrawnWidget* hit = view.hit(c.at);
        if (!c.found) {
            // The streamed text is evaluated only when the check fails, and then hit is not null,
            // so reading its name here is sound.
            EXPECT_EQ(hit, nullptr) << c.at.x << ", " << c.at.y << " found " << hit->object->name();
            continue;
        }
        ASSERT_NE(hit, nullptr) << c.found;
        EXPECT_EQ(hit->object->name(), c.found);
    }
    EXPECT_EQ(view.hit({310, 400}, view.canvases()[0].canvas)->object->name(), "Ok");
}

// A press is taken by the topmost widget that shows under it: a panel over a button takes a press
// on its background and presses nothing beneath; what lets presses through is a text outside any
// button and a picture that shows nothing; a picture or label inside a button presses that button.
TEST(DrawView, APanelsBackgroundTakesThePressesThatHitNoButtonOfIt) {
    WidgetScene s(R"([{"name": "Canvas", "components": [{"class": "Canvas", "size": [800, 600]}], "children": [
      {"name": "Beneath", "components": [{"class": "WidgetRect", "anchor": "top left", "size": [800, 600]},
        {"class": "Image"}, {"class": "Button"}]},
      {"name": "Panel", "components": [{"class": "WidgetRect", "anchor": "top left", "size": [400, 300]},
        {"class": "Image"}], "children": [
        {"name": "Close", "components": [{"class": "WidgetRect", "anchor": "top left", "size": [100, 100]},
          {"class": "Image"}, {"class": "Button"}], "children": [
          {"name": "Icon", "components": [{"class": "WidgetRect", "anchor": "top left", "size": [50, 50]},
            {"class": "Image"}]}]}]},
      {"name": "Caption", "components": [{"class": "WidgetRect", "anchor": "top left", "position": [500, 0],
        "size": [300, 100]}, {"class": "Text", "text": "a caption over the button"}]},
      {"name": "Glass", "components": [{"class": "WidgetRect", "anchor": "top left", "position": [500, 200],
        "size": [300, 100]}, {"class": "Image", "color": [1, 1, 1, 0]}]}]}])");
    ASSERT_TRUE(s.loaded) << s.report();
    DrawView view;
    view.collect(s.engine);
    struct Case {
        Vec2 at;
        const char* found;  // null for nothing pressed
    } cases[] = {
        {{300, 200}, nullptr},    // the panel's background: nothing beneath is pressed
        {{80, 80}, "Close"},      // the panel's own button
        {{10, 10}, "Close"},      // its icon, drawn over it, presses it
        {{600, 50}, "Beneath"},   // a caption lets the press through
        {{600, 250}, "Beneath"},  // so does a picture that shows nothing
        {{600, 500}, "Beneath"},
    };
    for (const Case& c : cases) {
        const DrawnWidget* hit = view.hit(c.at);
        if (!c.found) {
            EXPECT_EQ(hit, nullptr) << c.at.x << ", " << c.at.y << " pressed " << hit->object->name();
            continue;
        }
        ASSERT_NE(hit, nullptr) << c.found;
        EXPECT_EQ(hit->object->name(), c.found) << c.at.x << ", " << c.at.y;
    }
}

}  // namespace
}  // namespace cb::test
