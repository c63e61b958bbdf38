// A press is taken by the topmost widget drawn under it: over the real content, every panel that
// can be shown over buttons (a picture with buttons of its own, in every scene and level) takes a
// click on its background, and nothing beneath it is pressed; each of its buttons shows a label.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "mission/GlobalScripts.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/render/DrawView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

bool within(const SceneObject& object, const SceneObject& root) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// Pictures under a canvas that hold a button of their own: the panels.
std::vector<SceneObject*> panelsOf(Engine& engine) {
    std::vector<SceneObject*> panels;
    engine.scene().forEachObject([&](SceneObject& o) {
        const Image* image = o.getComponent<Image>();
        if (image && image->color().a > 0 && !o.getComponentInParent<Button>() && o.getComponentInParent<Canvas>() &&
            o.getComponentInChildren<Button>(true))
            panels.push_back(&o);
        return true;
    });
    return panels;
}

// Shows each panel in turn and clicks a grid of points on its background wherever a button
// drawn before it lies beneath; names every click that reached one.
std::string clicksThrough(Engine& engine, const std::string& where) {
    std::ostringstream problems;
    for (SceneObject* panel : panelsOf(engine)) {
        std::vector<std::pair<SceneObject*, bool>> shown;
        for (SceneObject* o = panel; o; o = o->parent()) shown.push_back({o, o->activeSelf()});
        for (auto& [o, was] : shown) engine.setActive(*o, true);
        DrawView view;
        view.collect(engine);
        const DrawnWidget* background = nullptr;
        for (const DrawnWidget& w : view.widgets())
            if (w.object == panel && w.kind == WidgetKind::Image) background = &w;
        if (background) {
            // Each of its buttons says what it does (a label, or a picture of its own).
            for (const DrawnWidget& own : view.widgets()) {
                if (own.kind != WidgetKind::Button || !within(*own.object, *panel)) continue;
                const Text* label = own.object->getComponentInChildren<Text>();
                const Image* picture = own.object->getComponent<Image>();
                if ((!label || label->text().empty()) && !(picture && !picture->sprite().name.empty()))
                    problems << where << ": " << own.object->path() << " shows no label\n";
            }
            for (const DrawnWidget& beneath : view.widgets()) {
                if (&beneath == background) break;  // only what is drawn before the panel lies beneath it
                if (beneath.kind != WidgetKind::Button && beneath.kind != WidgetKind::Slider) continue;
                if (within(*beneath.object, *panel)) continue;
                for (int i = 1; i < 8; ++i)
                    for (int j = 1; j < 8; ++j) {
                        const Vec2 at{beneath.rect.at.x + beneath.rect.size.x * static_cast<float>(i) / 8,
                                      beneath.rect.at.y + beneath.rect.size.y * static_cast<float>(j) / 8};
                        if (!background->rect.contains(at)) continue;
                        const DrawnWidget* hit = view.hit(at);
                        if (hit && hit->object == beneath.object)
                            problems << where << ": a click on " << panel->path() << " at " << at.x << ", " << at.y
                                     << " pressed " << beneath.object->path() << " beneath it\n";
                    }
            }
        }
        for (auto it = shown.rbegin(); it != shown.rend(); ++it) engine.setActive(*it->first, it->second);
    }
    return problems.str();
}

TEST(PanelPress, AClickOnAPanelsBackgroundPressesNothingBeneathItInEveryScene) {
    LogCapture quiet;
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    ASSERT_TRUE(opening.host) << opening.contentErrors.str();
    ASSERT_TRUE(opening.host->start());
    Engine& engine = opening.host->engine();
    std::string problems;
    int panels = 0;
    for (const SceneEntry& entry : opening.host->content().buildList()) {
        const bool story = entry.name == "Story", escape = entry.name == "Escape";
        const int levels = story ? 21 : escape ? 10 : 1;
        for (int level = 0; level < levels; ++level) {
            GlobalScripts::CurrLevelIndex = level;
            ASSERT_TRUE(engine.scenes().loadNow(entry.name)) << entry.name;
            engine.runFrame();
            panels += static_cast<int>(panelsOf(engine).size());
            problems += clicksThrough(engine, entry.name + (levels > 1 ? " level " + std::to_string(level) : ""));
        }
    }
    GlobalScripts::CurrLevelIndex = 0;
    EXPECT_GT(panels, 20) << "the panels of the front end and the levels were found";
    EXPECT_EQ(problems, "");
}

}  // namespace
}  // namespace cb
