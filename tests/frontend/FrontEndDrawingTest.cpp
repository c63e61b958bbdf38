// What a window would draw of the real front-end screens: every button a player needs, laid out
// inside the canvas, found where a click lands.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/render/DrawView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;

// Loads the real front-end scenes into a test stage and examines what a window would draw of them.
// The content library is installed in the engine first; show() then loads a scene, runs one frame
// so it can settle, and collects the widgets into the view. The view is a snapshot, so it must be
// collected again after any change, and widget pointers taken from it should not be used past that
// point.
class FrontEndDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        library = ContentLibrary::open(ContentLibrary::defaultRoot(), errors);
        ASSERT_TRUE(library) << errors.str();
        library->install(stage.engine);
    }
    void show(const std::string& scene) {
        ASSERT_TRUE(stage.engine.scenes().loadNow(scene)) << scene;
        stage.run(Frames{1});
        view.collect(stage.engine);
    }
    // The buttons drawn, by object path.
    std::map<std::string, const DrawnWidget*> buttons() const {
        // The pointers refer to the view's own list and are not copies. Two buttons with the same
        // path would leave one entry, the later one.
        std::map<std::string, const DrawnWidget*> out;
        for (const DrawnWidget& w : view.widgets())
            if (w.kind == WidgetKind::Button) out[w.object->path()] = &w;
        return out;
    }

    test::Stage stage;
    ContentErrors errors;
    std::unique_ptr<ContentLibrary> library;
    DrawView view;
};

TEST_F(FrontEndDrawing, TheMainMenuShowsEveryButtonInsideTheCanvasAndAClickFindsIt) {
    show("MyMainMenu");
    ASSERT_EQ(view.canvases().size(), 1u);
    const WidgetBox canvas = view.canvases()[0].rect;
    EXPECT_EQ(canvas.size, (Vec2{1920, 1080}));
    const auto drawn = buttons();
    const std::vector<std::string> expected{"/Canvas/Menu_Panel/Play",     "/Canvas/Menu_Panel/RateUs",
                                            "/Canvas/Menu_Panel/MoreApps", "/Canvas/Menu_Panel/Privacy",
                                            "/Canvas/Menu_Panel/Exit",     "/Canvas/Menu_Panel/AdIcon"};
    // The equal count together with the lookups below proves the exact set: no expected button is
    // missing and no other one is drawn.
    EXPECT_EQ(drawn.size(), expected.size()) << "the exit panel's buttons stay hidden until asked for";
    for (const std::string& path : expected) {
        auto it = drawn.find(path);
        ASSERT_NE(it, drawn.end()) << path << " is not drawn";
        const DrawnWidget& w = *it->second;
        EXPECT_TRUE(w.rect.within(canvas)) << path;
        EXPECT_GT(w.rect.size.x, 0) << path;
        EXPECT_TRUE(w.interactable) << path;
        // The rectangle is stored as a corner and a size, so one at (100, 50) sized 200 by 60 has
        // its middle at (200, 80).
        const Vec2 middle{w.rect.at.x + w.rect.size.x / 2, w.rect.at.y + w.rect.size.y / 2};
        const DrawnWidget* hit = view.hit(middle);
        ASSERT_NE(hit, nullptr) << path;
        EXPECT_EQ(hit->object->path(), path) << "a click in the middle of " << path << " lands on another";
    }
    // The labels take their button's rectangle.
    for (const DrawnWidget& w : view.widgets()) {
        // A label is matched to its button through its parent's path; at() throws if that parent
        // is not among the drawn buttons.
        if (w.kind == WidgetKind::Text && w.object->name() == "Label") {
            EXPECT_EQ(w.rect, drawn.at(w.object->parent()->path())->rect) << w.object->path();
        }
    }
    EXPECT_EQ(view.hit({5, 1075}), nullptr) << "a corner with no button";
}

TEST_F(FrontEndDrawing, AClickOnTheMenuButtonRunsItsBindings) {
    show("MyMainMenu");
    // The fixed point ties the test to the layout: moving Exit away from (140, 80) fails here.
    const DrawnWidget* exit = view.hit({140, 80});
    ASSERT_NE(exit, nullptr);
    ASSERT_EQ(exit->object->path(), "/Canvas/Menu_Panel/Exit");
    // The view is read-only; the window finds the live button through the object it names.
    auto* button = stage.engine.scene().find(exit->object->path())->getComponent<Button>();
    // The click only changes the scene. A frame and a new collection are needed before the exit
    // panel's Yes button can appear in the view.
    ASSERT_TRUE(button->click());
    stage.run(Frames{1});
    view.collect(stage.engine);
    EXPECT_TRUE(buttons().count("/Canvas/Exit_Panel/Yes"));
}

TEST_F(FrontEndDrawing, EveryFrontEndScreenKeepsItsShownButtonsInsideTheCanvas) {
    for (const char* scene :
         {"Splash", "MyMainMenu", "MyPlayerSelection", "MyModeandLevels", "Loading", "LoadingScript"}) {
        show(scene);
        ASSERT_EQ(view.canvases().size(), 1u) << scene;
        const WidgetBox canvas = view.canvases()[0].rect;
        // The check covers every drawn widget, texts and images included, not just buttons.
        for (const DrawnWidget& w : view.widgets())
            EXPECT_TRUE(w.rect.within(canvas)) << scene << ": " << w.object->path();
    }
}

}  // namespace
}  // namespace cb
