#pragma once
// "OnScreenJoystick": the movement stick on the touch screen.
//
// - Fields: "axes" (which movement axes it gives: 0 both, 1 horizontal only, 2 vertical only;
//   anything else counts as both, with one warning), "range" (pixels the handle travels from the
//   centre to full deflection, default 100), "deadZone" (share of the range that reads 0,
//   default 0.1).
// - The window layer (or a test) moves the handle with `press(dx, dy)`, pixels from the stick's
//   centre, x to the right and y up, and lets go with `release`. Without a touch the keys
//   "w", "a", "s", "d" deflect it fully, so the stick also works at a desk.
// - The stick also follows the engine's pointer: a press that lands inside its rectangle (its
//   WidgetRect on the outermost canvas above it, laid out as a window draws it) takes hold of the
//   handle, which then follows the drag, the pointer's distance from the rectangle's middle in
//   canvas units, until the pointer goes up. A press elsewhere leaves it alone.
// - horizontal() / vertical() read -1..1, the axes that are switched off read 0, and everything
//   reads 0 while the component is disabled or its object inactive. Disabling lets go.

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/ui/WidgetRect.h"

namespace cb {

enum class JoystickAxes : int { Both = 0, Horizontal = 1, Vertical = 2 };

class OnScreenJoystick : public Component {
public:
    void press(float dx, float dy);
    void release();
    bool pressed() const { return pressed_; }

    float horizontal() const;
    float vertical() const;

    JoystickAxes axes() const;
    void setAxes(JoystickAxes axes) { axes_ = static_cast<int>(axes); }
    float range() const { return range_; }
    void setRange(float pixels) { range_ = pixels; }

    // Where the stick sits on its canvas; none when it has no WidgetRect or is on no canvas.
    std::optional<WidgetBox> box() const;

    void onDisabled() override;
    void onTick() override;

private:
    float read(float raw) const;
    float keyAxis(KeyCode negative, KeyCode positive) const;

    int axes_ = 0;
    float range_ = 100.0f;
    float deadZone_ = 0.1f;
    bool pressed_ = false;
    bool heldByPointer_ = false;
    float dx_ = 0;
    float dy_ = 0;
    mutable bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
