// What a window would draw of the real story and escape scenes: every button and movement stick of
// every panel, shown as the game shows it, stands inside its canvas, apart from the other controls
// of its panel, and a click in a button's middle finds it (in a stick's, no button).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mission/GlobalScripts.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/render/DrawView.h"
#include "platform/ui/Button.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

bool overlap(const WidgetBox& a, const WidgetBox& b) {
    return a.at.x < b.at.x + b.size.x && b.at.x < a.at.x + a.size.x && a.at.y < b.at.y + b.size.y &&
           b.at.y < a.at.y + a.size.y;
}

class GameplayDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        library = ContentLibrary::open(ContentLibrary::defaultRoot(), errors);
        ASSERT_TRUE(library) << errors.str();
        library->install(stage.engine);
    }
    void show(const std::string& scene) {
        GlobalScripts::CurrLevelIndex = 2;  // a level that opens with its mission text
        ASSERT_TRUE(stage.engine.scenes().loadNow(scene)) << scene;
        stage.run(test::Frames{1});
    }

    // Shows an object as the game would: it and every hidden object above it. Returns what was
    // switched on, to switch off again afterwards.
    static std::vector<SceneObject*> reveal(SceneObject& object) {
        std::vector<SceneObject*> shown;
        for (SceneObject* o = &object; o; o = o->parent())
            if (!o->activeSelf()) shown.push_back(o);
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) (*it)->setActive(true);
        return shown;
    }
    static void hide(const std::vector<SceneObject*>& shown) {
        for (SceneObject* o : shown) o->setActive(false);
    }

    const DrawnWidget* drawnButton(const SceneObject& object) const {
        for (const DrawnWidget& w : view.widgets())
            if (w.kind == WidgetKind::Button && w.object == &object) return &w;
        return nullptr;
    }
    // A stick is drawn as its pad's image.
    const DrawnWidget* drawnControl(const SceneObject& object) const {
        if (!object.getComponent<OnScreenJoystick>()) return drawnButton(object);
        for (const DrawnWidget& w : view.widgets())
            if (w.kind == WidgetKind::Image && w.object == &object) return &w;
        return nullptr;
    }
    WidgetBox canvasOf(const DrawnWidget& w) const {
        for (const DrawnCanvas& c : view.canvases())
            if (c.canvas == w.canvas) return c.rect;
        return {};
    }

    // The buttons of `panel` now showing: each drawn inside its canvas and found by a click in its
    // middle, and no two of them overlapping.
    void checkShown(const std::string& panel, const std::vector<SceneObject*>& buttons) {
        view.collect(stage.engine);
        std::vector<const DrawnWidget*> drawn;
        for (SceneObject* b : buttons) {
            if (!b->activeInHierarchy()) continue;
            const DrawnWidget* w = drawnControl(*b);
            ASSERT_NE(w, nullptr) << b->path() << " is on no canvas, so no window draws it";
            EXPECT_GT(w->rect.size.x, 0) << b->path();
            EXPECT_GT(w->rect.size.y, 0) << b->path();
            EXPECT_TRUE(w->rect.within(canvasOf(*w))) << b->path() << " reaches outside its canvas";
            const Vec2 middle{w->rect.at.x + w->rect.size.x / 2, w->rect.at.y + w->rect.size.y / 2};
            const DrawnWidget* hit = view.hit(middle, w->canvas);
            if (const OnScreenJoystick* stick = b->getComponent<OnScreenJoystick>()) {
                EXPECT_EQ(stick->box(), std::optional<WidgetBox>(w->rect))
                    << b->path() << " takes presses somewhere else than it is drawn";
                EXPECT_EQ(hit, nullptr) << "a press in the middle of " << b->path() << " lands on a button";
                drawn.push_back(w);
                continue;
            }
            ASSERT_NE(hit, nullptr) << b->path();
            EXPECT_EQ(hit->object, b) << "a click in the middle of " << b->path() << " lands on "
                                      << hit->object->path();
            drawn.push_back(w);
        }
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j)
                EXPECT_FALSE(overlap(drawn[i]->rect, drawn[j]->rect))
                    << panel << ": " << drawn[i]->object->path() << " and " << drawn[j]->object->path() << " overlap";
    }

    // Every button of the scene, shown panel by panel (a panel is a button's parent); the
    // panels checked, by path.
    std::set<std::string> checkEveryPanel() {
        std::map<SceneObject*, std::vector<SceneObject*>> panels;
        stage.engine.scene().forEachObject([&](SceneObject& o) {
            if ((o.getComponent<Button>() || o.getComponent<OnScreenJoystick>()) && o.parent())
                panels[o.parent()].push_back(&o);
        });
        std::set<std::string> checked;
        for (auto& [panel, buttons] : panels) {
            const std::string path = panel->path();
            SCOPED_TRACE(path);
            checked.insert(path);
            const std::vector<SceneObject*> shown = reveal(*panel);
            checkShown(path, buttons);
            // A button placed hidden (a dialogue's closing button) is shown in place of the
            // panel's others, as the director swaps them.
            std::vector<SceneObject*> visible;
            for (SceneObject* b : buttons)
                if (b->activeSelf()) visible.push_back(b);
            for (SceneObject* b : buttons) {
                if (b->activeSelf()) continue;
                for (SceneObject* v : visible) v->setActive(false);
                b->setActive(true);
                checkShown(path, buttons);
                b->setActive(false);
                for (SceneObject* v : visible) v->setActive(true);
            }
            hide(shown);
        }
        return checked;
    }

    test::Stage stage;
    ContentErrors errors;
    std::unique_ptr<ContentLibrary> library;
    DrawView view;
};

TEST_F(GameplayDrawing, EveryStoryPanelsButtonsStandInsideTheCanvasApartAndWhereAClickFindsThem) {
    show("Story");
    const std::set<std::string> checked = checkEveryPanel();
    for (const char* panel :
         {"/Canvas", "/Canvas/UI", "/Canvas/ObjectivePanel", "/Canvas/SuccessPanel", "/Canvas/FailPanel",
          "/Canvas/PausePanel", "/Canvas/RingcallPanel", "/Levels/Level 00 Scenes/Phone Call",
          "/Levels/Level 03 Scenes/Arrest", "/Levels/Level 05/Yard Talk", "/Levels/Level 05/Kill Boss",
          "/Levels/Level 06/Push Ups", "/Levels/Level 16/Instruction 2", "/Levels/Level 20/Boss Talk"})
        EXPECT_TRUE(checked.count(panel)) << panel << " holds no button any more";
}

TEST_F(GameplayDrawing, TheEscapeScenesPanelsToo) {
    show("Escape");
    const std::set<std::string> checked = checkEveryPanel();
    for (const char* panel :
         {"/Canvas/HUD", "/Canvas/Objective", "/Canvas/Dialogue", "/Canvas/Success", "/Canvas/Fail", "/Canvas/Pause"})
        EXPECT_TRUE(checked.count(panel)) << panel << " holds no button any more";
}

// On foot the player walks with the stick the HUD shows: in both scenes the walker reads the
// canvas's stick, one the panels above check for overlaps.
TEST_F(GameplayDrawing, ThePlayersWalkerReadsTheStickOnTheScreen) {
    for (const auto& [scene, stickPath] :
         {std::pair{"Story", "/Canvas/UI/On Foot/Joystick"}, std::pair{"Escape", "/Canvas/HUD/On Foot/Joystick"}}) {
        SCOPED_TRACE(scene);
        show(scene);
        SceneObject* player = stage.engine.scene().find("/Player");
        ASSERT_NE(player, nullptr);
        const FirstPersonWalker* walker = player->getComponent<FirstPersonWalker>();
        ASSERT_NE(walker, nullptr);
        SceneObject* stick = stage.engine.scene().find(stickPath);
        ASSERT_TRUE(stick && stick->getComponent<OnScreenJoystick>());
        EXPECT_EQ(walker->joystick(), stick->getComponent<OnScreenJoystick>());
        ASSERT_TRUE(walker->joystick()->box().has_value());
        EXPECT_GE(walker->joystick()->box()->size.x, 200) << "a thumb's room";
    }
}

TEST_F(GameplayDrawing, TheLabelsTakeTheirButtonsRectanglesAndTheCornersAreFree) {
    show("Story");
    SceneObject* ok = stage.engine.scene().find("/Canvas/ObjectivePanel/Ok");
    ASSERT_TRUE(ok && ok->getComponent<Button>());
    ASSERT_TRUE(ok->getComponent<Button>()->click()) << "the mission text's ok brings the controls";
    view.collect(stage.engine);
    ASSERT_FALSE(view.canvases().empty());
    int labels = 0;
    for (const DrawnWidget& w : view.widgets()) {
        if (w.kind != WidgetKind::Text || w.object->name() != "Label") continue;
        const DrawnWidget* button = drawnButton(*w.object->parent());
        ASSERT_NE(button, nullptr) << w.object->path();
        EXPECT_EQ(w.rect, button->rect) << w.object->path();
        ++labels;
    }
    EXPECT_GT(labels, 0);
    EXPECT_EQ(view.hit({5, 1075}), nullptr) << "the bottom left corner is the joystick's, not a button's";
    const DrawnWidget* pause = view.hit({1800, 80});
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->object->path(), "/Canvas/UI/Pause");
}

}  // namespace
}  // namespace cb
