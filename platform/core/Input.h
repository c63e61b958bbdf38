#pragma once
// Keys and the pointer, fed by whatever the player uses (a window, a terminal, a script) and read
// by components, all through the same calls.
//
// - Keys are a `KeyCode`; a name ("escape", "w", "left shift") is turned into one once, where
//   text comes in (`keyCodeOf`), never on a read. Reading a key is an array lookup.
// - The pointer (a mouse, or one finger) is a position in canvas units (origin at the top left,
//   y down; see platform/ui/Canvas.h), whether it is held, and the frame it went down or up. A
//   drag is a held pointer that moves.
// - Events arrive between frames, and a frame sees what arrived before it began: `keyDown`,
//   `keyUp`, `pointerPressed`, `pointerReleased` and `pointerDelta` answer for the frame after
//   the event, the first to see it, and then no more. What is held stays held until released.
// - The engine tells the input which frame runs (`beginFrame`) before anything ticks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace cb {

enum class KeyCode : std::uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Escape,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    Count
};

inline constexpr std::size_t kKeyCodeCount = static_cast<std::size_t>(KeyCode::Count);

// "a".."z", "0".."9", "space", "escape", "enter", "tab", "backspace", "up", "down", "left",
// "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt".
std::optional<KeyCode> keyCodeOf(std::string_view name);
const char* keyName(KeyCode key);

class Input {
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};

public:
    // Feeding. A key already in the state given changes nothing.
    void setKey(KeyCode key, bool down);
    void pointerMove(Vec2 at);
    void pointerPress(Vec2 at);
    void pointerRelease(Vec2 at);
    // Lets go of every key and the pointer (a window that loses focus), as releases.
    void releaseAll();

    // Reading. A key pressed and released between two frames reads as down and up in the next.
    bool key(KeyCode key) const { return state(key).held; }
    bool keyDown(KeyCode key) const { return fresh(state(key).downFrame); }
    bool keyUp(KeyCode key) const { return fresh(state(key).upFrame); }

    Vec2 pointerPosition() const { return pointer_.at; }
    bool pointerHeld() const { return pointer_.held; }
    bool pointerPressed() const { return fresh(pointer_.pressedFrame); }
    bool pointerReleased() const { return fresh(pointer_.releasedFrame); }
    // Where the press that is held (or was last released) began.
    Vec2 pressPosition() const { return pointer_.pressedAt; }
    // How far the pointer moved while held, in the events this frame sees; zero when it did not.
    Vec2 pointerDelta() const { return fresh(pointer_.dragFrame) ? pointer_.dragged : Vec2{}; }
    // Held and moved since the press.
    bool dragging() const { return pointer_.held && pointer_.movedSincePress; }

    // Called by the engine at the top of each frame with the number of the frame beginning.
    void beginFrame(std::uint64_t frame) { frame_ = frame; }

private:
    struct KeyState {
        bool held = false;
        std::uint64_t downFrame = kNever;
        std::uint64_t upFrame = kNever;
    };
    struct PointerState {
        Vec2 at;
        Vec2 pressedAt;
        Vec2 dragged;  // summed over the events of one gap between frames
        bool held = false;
        bool movedSincePress = false;
        std::uint64_t pressedFrame = kNever;
        std::uint64_t releasedFrame = kNever;
        std::uint64_t dragFrame = kNever;
    };

    // An event between frames belongs to the frame that ran last; the next one is first to see it.
    bool fresh(std::uint64_t eventFrame) const { return eventFrame != kNever && eventFrame + 1 == frame_; }
    // KeyCode::Count (or a value cast from outside the list) reads as a key never pressed.
    const KeyState& state(KeyCode key) const {
        static constexpr KeyState kNone{};
        const auto i = static_cast<std::size_t>(key);
        return i < kKeyCodeCount ? keys_[i] : kNone;
    }

    std::array<KeyState, kKeyCodeCount> keys_{};
    PointerState pointer_;
    std::uint64_t frame_ = 0;
};

}  // namespace cb
