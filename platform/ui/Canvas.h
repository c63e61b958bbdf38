#pragma once
// The surface the widgets below it are laid out on: a rectangle of "size" canvas units (default
// 1920 x 1080), origin at the top left, x to the right, y down. A window scales it to fit; the
// pointer (platform/core/Input.h) is given in the same units.
//
// - Every object below the canvas object takes the rectangle of its WidgetRect, placed in its
//   parent's rectangle; an object without one fills its parent's (a button's label, a panel).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class Canvas : public Component {
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 size) { size_ = size; }

private:
    Vec2 size_{1920.0f, 1080.0f};
    static const bool registered_;
};

}  // namespace cb
