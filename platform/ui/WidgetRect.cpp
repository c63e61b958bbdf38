/*
 * Turns anchors, sizes and offsets into rectangles on a canvas, and reads, writes and describes
 * anchors as JSON. A lookup climbs from an object to its outermost canvas, then works back down,
 * feeding each parent's box into the placement of its child. Nothing is cached, so a changed field
 * shows in the next lookup. One table of names serves loading, saving and the schema.
 */
#include "platform/ui/WidgetRect.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

namespace cb {

const bool WidgetRect::registered_ = registerClass<WidgetRect>("WidgetRect", [](auto& c) {
    c.field("anchor", &WidgetRect::anchor_).field("size", &WidgetRect::size_).field("position", &WidgetRect::position_);
});

WidgetBox WidgetRect::placeIn(const WidgetBox& parent) const {
    const Vec2 share = anchor_.share;
    const Vec2 anchorPoint{parent.at.x + parent.size.x * share.x, parent.at.y + parent.size.y * share.y};
    // The widget's size is taken off by the same share that set the anchor point. In an 800 x 600
    // parent at the origin, share (1, 1), size 100 x 50 and position (-20, -20) give the corner
    // (800 - 20 - 100, 600 - 20 - 50) = (680, 530).
    return {{anchorPoint.x + position_.x - size_.x * share.x, anchorPoint.y + position_.y - size_.y * share.y}, size_};
}

WidgetBox boxInParent(const SceneObject& object, const WidgetBox& parent) {
    const WidgetRect* place = object.getComponent<WidgetRect>();
    // A component already marked for destruction counts as absent, so the object fills its
    // parent's box.
    return place && !place->destroyPending() ? place->placeIn(parent) : parent;
}

namespace {
WidgetBox boxBelow(const SceneObject& object, const SceneObject& top, const Canvas& canvas) {
    // The recursion ends here, before any WidgetRect on `top` is looked at. `object` must be `top`
    // or below it, or the climb would dereference a null parent.
    if (&object == &top) return {{0.0f, 0.0f}, canvas.size()};
    return boxInParent(object, boxBelow(*object.parent(), top, canvas));
}
}  // namespace

std::optional<WidgetBox> boxOnCanvas(const SceneObject& object) {
    const SceneObject* top = nullptr;
    const Canvas* canvas = nullptr;
    // The climb goes on past the first canvas found, so the last match, the outermost, wins.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const Canvas* c = o->getComponent<Canvas>()) top = o, canvas = c;
    if (!canvas) return std::nullopt;
    return boxBelow(object, *top, *canvas);
}

namespace field {

namespace {
constexpr std::array<std::pair<const char*, Vec2>, 9> kNamedAnchors{{
    {"top left", {0.0f, 0.0f}},
    {"top", {0.5f, 0.0f}},
    {"top right", {1.0f, 0.0f}},
    {"left", {0.0f, 0.5f}},
    {"center", {0.5f, 0.5f}},
    {"right", {1.0f, 0.5f}},
    {"bottom left", {0.0f, 1.0f}},
    {"bottom", {0.5f, 1.0f}},
    {"bottom right", {1.0f, 1.0f}},
}};
constexpr const char* kExpected = "an anchor: \"top left\", \"top\", ... \"bottom right\", or [x, y] shares";
}  // namespace

void Traits<Anchor>::load(Anchor& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_string()) {
        for (const auto& [label, share] : kNamedAnchors)
            if (j.get<std::string>() == label) {
                v.share = share;
                return;
            }
        fail(c, p, kExpected, j);
        return;
    }
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        fail(c, p, kExpected, j);
        return;
    }
    v.share = {j[0].get<float>(), j[1].get<float>()};
}

void Traits<Anchor>::save(const Anchor& v, SaveContext&, Json& out) {
    // Shares (0.5, 0) come out as "top"; (0.25, 0) matches no name and is written as [0.25, 0].
    for (const auto& [label, share] : kNamedAnchors)
        if (v.share == share) {
            out = label;
            return;
        }
    out = Json::array({v.share.x, v.share.y});
}

void Traits<Anchor>::schema(Json& out) {
    Json names = Json::array();
    for (const auto& [label, share] : kNamedAnchors) names.push_back(label);
    out = {{"oneOf",
            Json::array({{{"enum", names}},
                         {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}}})}};
}

}  // namespace field
}  // namespace cb
