/*
 * Turns a pointer drag or a direct press into a deflection no longer than 1, which the axis
 * getters read through the dead zone or replace with keys when nothing is pressed. The tick takes
 * hold of the handle, feeds the press while the pointer is down and releases it afterwards. Being
 * pressed and being held by the pointer are separate flags, so a deflection set from outside
 * survives ticks in which the pointer has no hold.
 */
#include "platform/kits/character/OnScreenJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool OnScreenJoystick::registered_ = registerClass<OnScreenJoystick>("OnScreenJoystick", [](auto& c) {
    c.field("axes", &OnScreenJoystick::axes_);
    c.field("range", &OnScreenJoystick::range_);
    c.field("deadZone", &OnScreenJoystick::deadZone_);
    c.op("release", &OnScreenJoystick::release);
});

JoystickAxes OnScreenJoystick::axes() const {
    if (axes_ >= 0 && axes_ <= 2) return static_cast<JoystickAxes>(axes_);
    if (!warned_)
        Log::warning("OnScreenJoystick on ", object().path(), ": axes ", axes_, " is not 0, 1 or 2; both used");
    // Set even on a silent pass; it is mutable because the const getters reach this every time
    // they read.
    warned_ = true;
    return JoystickAxes::Both;
}

void OnScreenJoystick::press(float dx, float dy) {
    pressed_ = true;
    // The handle stops at the rim: a touch beyond it gives full deflection in its direction.
    const float r = range_ > 0 ? range_ : 1.0f;
    float x = dx / r, y = dy / r;
    const float length = std::sqrt(x * x + y * y);
    // With range 100, a press at (300, 400) scales to (3, 4), length 5, and is stored as (0.6,
    // 0.8).
    if (length > 1.0f) x /= length, y /= length;
    dx_ = x;
    dy_ = y;
}

void OnScreenJoystick::release() {
    pressed_ = false;
    dx_ = dy_ = 0;
}

void OnScreenJoystick::onDisabled() {
    release();
    // Without this, a pointer still down when the stick is enabled again would resume the old
    // drag.
    heldByPointer_ = false;
}

std::optional<WidgetBox> OnScreenJoystick::box() const {
    if (!getComponent<WidgetRect>()) return std::nullopt;
    return boxOnCanvas(object());
}

void OnScreenJoystick::onTick() {
    const Input& input = engine().input();
    if (input.pointerPressed() && !heldByPointer_) {
        const std::optional<WidgetBox> at = box();
        // The press position decides, not the current one, so a drag that wanders in from outside
        // does not take hold.
        heldByPointer_ = at && at->contains(input.pressPosition());
    }
    if (!heldByPointer_) return;
    // Checked before the handle moves, so a tap already over by this tick lets go without
    // deflecting the stick.
    if (!input.pointerHeld()) {
        heldByPointer_ = false;
        release();
        return;
    }
    const std::optional<WidgetBox> at = box();
    // With no box to measure from, the hold and the last deflection are kept.
    if (!at) return;
    const Vec2 middle{at->at.x + at->size.x / 2, at->at.y + at->size.y / 2};
    const Vec2 pointer = input.pointerPosition();
    // Canvas units run down the screen; the stick's y runs up.
    press(pointer.x - middle.x, middle.y - pointer.y);
}

float OnScreenJoystick::read(float raw) const {
    // The 0.99 ceiling keeps the divisor below from reaching zero.
    const float dead = std::clamp(deadZone_, 0.0f, 0.99f);
    const float magnitude = std::fabs(raw);
    if (magnitude <= dead) return 0.0f;
    // Rescaled so that output starts from 0 at the dead zone's edge: with 0.1 dead, 0.55 reads 0.5
    // and -0.55 reads -0.5.
    return std::copysign((magnitude - dead) / (1.0f - dead), raw);
}

float OnScreenJoystick::keyAxis(KeyCode negative, KeyCode positive) const {
    const Input& input = engine().input();
    // Opposite keys held together cancel to 0.
    return (input.key(positive) ? 1.0f : 0.0f) - (input.key(negative) ? 1.0f : 0.0f);
}

float OnScreenJoystick::horizontal() const {
    if (!isActiveAndEnabled() || axes() == JoystickAxes::Vertical) return 0.0f;
    // A press overrides the keys even when its deflection lies inside the dead zone.
    return pressed_ ? read(dx_) : keyAxis(KeyCode::A, KeyCode::D);
}

float OnScreenJoystick::vertical() const {
    if (!isActiveAndEnabled() || axes() == JoystickAxes::Horizontal) return 0.0f;
    return pressed_ ? read(dy_) : keyAxis(KeyCode::S, KeyCode::W);
}

}  // namespace cb
