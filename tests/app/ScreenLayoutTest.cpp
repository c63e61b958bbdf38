// What the player sees during play, over the real content, in every level of both campaigns and
// in each state a level is seen in: as it opens, on foot (beside a car, armed where the level
// arms the player), seated in the car, with the big map open, paused, won and lost. In each state
// every button that shows stands inside its canvas, overlaps no other that shows (nor the stick),
// and is what a click at its middle presses.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionDirector.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/render/DrawView.h"
#include "platform/timeline/CutScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "vehicles/RFPSGameUI.h"

namespace cb {
namespace {

bool overlap(const WidgetBox& a, const WidgetBox& b) {
    return a.at.x < b.at.x + b.size.x && b.at.x < a.at.x + a.size.x && a.at.y < b.at.y + b.size.y &&
           b.at.y < a.at.y + a.size.y;
}

Vec2 middleOf(const WidgetBox& b) { return {b.at.x + b.size.x / 2, b.at.y + b.size.y / 2}; }

// Whether a widget drawn after `w` lies over all of it: a panel over the controls hides them.
bool hiddenUnder(const DrawView& view, const DrawnWidget& w) {
    bool after = false;
    for (const DrawnWidget& over : view.widgets()) {
        if (&over == &w) {
            after = true;
            continue;
        }
        if (!after || over.kind != WidgetKind::Image || !(over.color.a > 0 && over.fill > 0)) continue;
        bool own = false;
        for (const SceneObject* o = over.object; o; o = o->parent()) own = own || o == w.object;
        if (own) continue;
        if (w.rect.within(over.rect)) return true;
    }
    return false;
}

// The problems of one state of the screen, each line naming the state.
std::string layoutProblems(Engine& engine, const std::string& state) {
    DrawView view;
    view.collect(engine);
    std::ostringstream problems;
    struct Shown {
        const DrawnWidget* widget;
        bool stick;
    };
    std::vector<Shown> shown;
    for (const DrawnWidget& w : view.widgets()) {
        const bool stick = w.kind == WidgetKind::Image && w.object->getComponent<OnScreenJoystick>();
        if ((w.kind != WidgetKind::Button && !stick) || hiddenUnder(view, w)) continue;
        shown.push_back({&w, stick});
        WidgetBox canvas;
        for (const DrawnCanvas& c : view.canvases())
            if (c.canvas == w.canvas) canvas = c.rect;
        if (!w.rect.within(canvas)) problems << state << ": " << w.object->path() << " reaches outside its canvas\n";
        const DrawnWidget* hit = view.hit(middleOf(w.rect));
        if (stick) {
            if (hit) problems << state << ": a press in the stick's middle lands on " << hit->object->path() << "\n";
        } else if (!hit || hit->object != w.object) {
            problems << state << ": a click in the middle of " << w.object->path() << " presses "
                     << (hit ? hit->object->path() : std::string("nothing")) << "\n";
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (overlap(shown[i].widget->rect, shown[j].widget->rect))
                problems << state << ": " << shown[i].widget->object->path() << " and "
                         << shown[j].widget->object->path() << " overlap\n";
    return problems.str();
}

// Shows an object and every hidden one above it.
void reveal(Engine& engine, SceneObject* object) {
    std::vector<SceneObject*> up;
    for (SceneObject* o = object; o; o = o->parent())
        if (!o->activeSelf()) up.push_back(o);
    for (auto it = up.rbegin(); it != up.rend(); ++it) engine.setActive(**it, true);
}

void setShown(Engine& engine, const Ref<SceneObject>& panel, bool active) {
    if (SceneObject* o = panel.get()) engine.setActive(*o, active);
}

TEST(ScreenLayout, InEveryLevelAndStateTheShownButtonsStandApartInsideTheCanvasWhereAClickFindsThem) {
    LogCapture quiet;
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    ASSERT_TRUE(opening.host) << opening.contentErrors.str();
    ASSERT_TRUE(opening.host->start());
    Engine& engine = opening.host->engine();
    std::string problems;
    int states = 0;
    for (const auto& [scene, levels] : {std::pair{std::string("Story"), 21}, std::pair{std::string("Escape"), 10}}) {
        for (int level = 0; level < levels; ++level) {
            GlobalScripts::CurrLevelIndex = level;
            ASSERT_TRUE(engine.scenes().loadNow(scene)) << scene;
            engine.runFrame();
            const std::string where = scene + " level " + std::to_string(level);
            MissionDirector* director = nullptr;
            RFPSGameUI* ui = nullptr;
            engine.scene().forEachObject([&](SceneObject& o) {
                if (!director) director = o.getComponent<MissionDirector>();
                if (!ui) ui = o.getComponent<RFPSGameUI>();
                return true;
            });
            ASSERT_TRUE(director && ui) << where;
            auto check = [&](const std::string& state, const std::function<void()>& into) {
                into();
                problems += layoutProblems(engine, where + ", " + state);
                ++states;
            };
            check("as it opens", [] {});
            // Playing on foot: the mission text read, the controls up, a car's door at hand and,
            // where the scene has them, the gun's buttons.
            check("on foot", [&] {
                // Past the opening's cut scenes, skipped (one's end may start the next), until the
                // director has closed them.
                for (int frame = 0; frame < 900; ++frame) {
                    bool showing = false;
                    engine.scene().forEachObject([&](SceneObject& o) {
                        if (CutScene* shots = o.getComponent<CutScene>(); shots && o.activeInHierarchy()) {
                            showing = true;
                            if (shots->playing()) shots->Skip();
                        }
                        return true;
                    });
                    if (!showing) break;
                    engine.runFrame();
                }
                setShown(engine, director->ObjectivePanel, false);
                setShown(engine, director->UIObjects, true);
                setShown(engine, ui->panels.playerControl, true);
                setShown(engine, ui->panels.vehicleControl, false);
                setShown(engine, ui->panels.tachometer, false);
                engine.scene().forEachObject([&](SceneObject& o) {
                    if (o.name() == "Get In" || o.name() == "Fire" || o.name() == "Zoom")
                        if (o.getComponent<Button>() && o.getComponentInParent<Canvas>()) reveal(engine, &o);
                    return true;
                });
            });
            check("with the big map open", [&] { ui->ShowBigMap(true); });
            check("back from the big map", [&] {
                ui->ShowBigMap(false);
                engine.runFrame();
            });
            // Seated: the driving screen in place of the on-foot controls, as the game's UI swaps them.
            check("seated", [&] {
                setShown(engine, ui->panels.playerControl, false);
                setShown(engine, ui->panels.vehicleControl, true);
                setShown(engine, ui->panels.tachometer, true);
                engine.scene().forEachObject([&](SceneObject& o) {
                    if (o.name() == "Get In" && o.getComponent<Button>()) engine.setActive(o, false);
                    return true;
                });
            });
            check("paused", [&] { setShown(engine, director->PausePanel, true); });
            check("won", [&] {
                setShown(engine, director->PausePanel, false);
                setShown(engine, director->SuccessPanel, true);
            });
            check("lost", [&] {
                setShown(engine, director->SuccessPanel, false);
                setShown(engine, director->FailPanel, true);
            });
        }
    }
    GlobalScripts::CurrLevelIndex = 0;
    EXPECT_EQ(states, 31 * 8);
    EXPECT_EQ(problems, "");
}

}  // namespace
}  // namespace cb
