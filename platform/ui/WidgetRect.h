#pragma once
// Where a widget sits in its parent's rectangle (see Canvas for what holds them all).
//
// - Fields "anchor", "size" (canvas units, default 100 x 100) and "position" (canvas units, default
//   [0, 0]). The anchor is a point of the parent's rectangle, given as a share of its width and
//   height from the top left ([0.5, 0.5] is the middle) or by name: "top left", "top",
//   "top right", "left", "center" (the default), "right", "bottom left", "bottom", "bottom right".
// - The widget's own point at the same shares sits on the anchor, moved by "position": anchored
//   "bottom right" at [-20, -20], a widget keeps 20 units clear of that corner.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <optional>

namespace cb {

// A rectangle in canvas units: top left corner and size.
struct WidgetBox {
    Vec2 at;
    Vec2 size;
    bool contains(Vec2 p) const { return p.x >= at.x && p.y >= at.y && p.x < at.x + size.x && p.y < at.y + size.y; }
    bool within(const WidgetBox& outer) const {
        return at.x >= outer.at.x && at.y >= outer.at.y && at.x + size.x <= outer.at.x + outer.size.x &&
               at.y + size.y <= outer.at.y + outer.size.y;
    }
    bool operator==(const WidgetBox&) const = default;
};

// A point of a rectangle as shares of its width and height from the top left.
struct Anchor {
    Vec2 share{0.5f, 0.5f};
    bool operator==(const Anchor&) const = default;
};

class WidgetRect : public Component {
public:
    Anchor anchor() const { return anchor_; }
    void setAnchor(Anchor anchor) { anchor_ = anchor; }
    Vec2 size() const { return size_; }
    void setSize(Vec2 size) { size_ = size; }
    Vec2 position() const { return position_; }
    void setPosition(Vec2 position) { position_ = position; }

    // This widget's rectangle inside its parent's.
    WidgetBox placeIn(const WidgetBox& parent) const;

private:
    Anchor anchor_;
    Vec2 size_{100.0f, 100.0f};
    Vec2 position_;
    static const bool registered_;
};

// The one layout rule, for whoever draws, hit-tests or follows a widget: an object takes the
// rectangle its WidgetRect places inside its parent's, or fills its parent's without one; a canvas
// spans its own size from the origin, and a canvas inside another is laid out on the outer one.
WidgetBox boxInParent(const SceneObject& object, const WidgetBox& parent);
// `object`'s rectangle on the outermost canvas above it; none when no canvas holds it.
std::optional<WidgetBox> boxOnCanvas(const SceneObject& object);

namespace field {
template <> struct Traits<Anchor> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "anchor";
    static void load(Anchor& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const Anchor& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};
}  // namespace field

}  // namespace cb
