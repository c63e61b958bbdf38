/*
 * Turns the loaded scene into flat lists of what shows, and answers which button or slider a point
 * presses. collect walks the scene once for cameras, renderers and outermost canvases, then
 * collectWidgets descends from each canvas, fitting every object's box into its parent's. The
 * widget list is in draw order, and hit depends on that: it reads the list backwards to meet the
 * topmost widget first. Pointers returned by hit point into that list, so the next collect
 * invalidates them.
 */
#include "platform/render/DrawView.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
bool shows(const Component& c) { return c.isActiveAndEnabled() && !c.destroyPending(); }

// A slider's value as a share of its range, 0 for a range of no width.
float share(const Slider& s) {
    // Ordering the ends first lets a reversed range work: ends 10 and 0 with value 2.5 give low 0,
    // high 10 and a share of 0.25.
    const float low = std::min(s.minValue(), s.maxValue());
    const float high = std::max(s.minValue(), s.maxValue());
    return high > low ? (s.value() - low) / (high - low) : 0.0f;
}
}  // namespace

void DrawView::collect(const Engine& engine) {
    cameras_.clear();
    renderers_.clear();
    canvases_.clear();
    widgets_.clear();
    Engine& e = const_cast<Engine&>(engine);  // walking reads only; the scene has no const walk
    e.scene().forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || !o.activeInHierarchy()) return true;
        for (const auto& c : o.components()) {
            if (!shows(*c)) continue;
            if (const auto* camera = dynamic_cast<const Camera*>(c.get())) cameras_.push_back({camera, &o});
            else if (const auto* renderer = dynamic_cast<const Renderer*>(c.get()))
                renderers_.push_back({renderer, &o, renderer->materials()});
            else if (const auto* canvas = dynamic_cast<const Canvas*>(c.get());
                     canvas && !(o.parent() && o.parent()->getComponentInParent<Canvas>()))
                canvases_.push_back({canvas, &o, {{0.0f, 0.0f}, canvas->size()}});
        }
        return true;
    });
    // Starts at the canvas's children, so a widget component on the canvas object itself is not
    // collected.
    for (const DrawnCanvas& c : canvases_)
        for (const SceneObject* child : c.object->children()) collectWidgets(*child, *c.canvas, c.rect);
}

void DrawView::collectWidgets(const SceneObject& object, const Canvas& canvas, const WidgetBox& parent) {
    // Returning here drops the whole subtree, whereas a disabled component below is skipped alone
    // and the object's children are still visited.
    if (object.destroyPending() || !object.activeInHierarchy()) return;
    const WidgetBox rect = boxInParent(object, parent);
    for (const auto& c : object.components()) {
        if (!shows(*c)) continue;
        DrawnWidget w;
        w.component = c.get();
        w.object = &object;
        w.canvas = &canvas;
        w.rect = rect;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            w.kind = WidgetKind::Image;
            w.color = image->color();
            w.fill = image->fillAmount();
            w.sprite = &image->sprite();
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            w.kind = WidgetKind::Text;
            w.text = text->text();
        } else if (const auto* button = dynamic_cast<const Button*>(c.get())) {
            w.kind = WidgetKind::Button;
            w.interactable = button->interactable();
        } else if (const auto* slider = dynamic_cast<const Slider*>(c.get())) {
            w.kind = WidgetKind::Slider;
            w.fill = share(*slider);
            w.interactable = true;
        } else {
            // Other component types add no entry, but their object's box still places its
            // children.
            continue;
        }
        widgets_.push_back(w);
    }
    // Children go in after the object's own widgets, which draws them on top and lets hit find an
    // owning button further down the list.
    for (const SceneObject* child : object.children()) collectWidgets(*child, canvas, rect);
}

const DrawnWidget* DrawView::hit(Vec2 at, const Canvas* canvas) const {
    auto pressable = [](const DrawnWidget& w) { return w.kind == WidgetKind::Button || w.kind == WidgetKind::Slider; };
    for (auto it = widgets_.rbegin(); it != widgets_.rend(); ++it) {
        // Every canvas box starts at the origin, so with a null canvas the same point is tested
        // against the widgets of all canvases.
        if ((canvas && it->canvas != canvas) || !it->rect.contains(at)) continue;
        if (pressable(*it)) return &*it;
        if (it->kind == WidgetKind::Text && !it->object->getComponentInParent<Button>()) continue;
        if (it->kind == WidgetKind::Image && !(it->color.a > 0 && it->fill > 0)) continue;
        // A picture or label that shows here: it takes the press, for the button it belongs to if any
        // (that one is drawn before it, further down the list), else for nothing.
        for (const SceneObject* o = it->object; o; o = o->parent())
            for (auto owner = it; owner != widgets_.rend(); ++owner)
                if (owner->object == o && pressable(*owner)) return &*owner;
        // Stopping here instead of trying the next widget keeps a button behind a visible panel
        // from being pressed through it.
        return nullptr;
    }
    return nullptr;
}

}  // namespace cb
