/*
 * Turns key and pointer events into held flags and frame stamps. A change is stamped with
 * `frame_`, the number last given to `beginFrame`, and the header's `fresh` compares that stamp
 * with the frame now running. `releaseAll` goes through `setKey` and `pointerRelease`, so it
 * leaves the same stamps as single releases.
 */
#include "platform/core/Input.h"

namespace cb {

namespace {
// In KeyCode order.
constexpr std::array<const char*, kKeyCodeCount> kKeyNames{
    "a",          "b",           "c",         "d",          "e",         "f",        "g",    "h",    "i",
    "j",          "k",           "l",         "m",          "n",         "o",        "p",    "q",    "r",
    "s",          "t",           "u",         "v",          "w",         "x",        "y",    "z",    "0",
    "1",          "2",           "3",         "4",          "5",         "6",        "7",    "8",    "9",
    "space",      "escape",      "enter",     "tab",        "backspace", "up",       "down", "left", "right",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt",  "right alt"};
}  // namespace

std::optional<KeyCode> keyCodeOf(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
    return std::nullopt;
}

const char* keyName(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : "?";
}

void Input::setKey(KeyCode key, bool down) {
    const auto i = static_cast<std::size_t>(key);
    if (i >= kKeyCodeCount) return;
    KeyState& k = keys_[i];
    // A repeated down for a held key must not renew `downFrame`, or `keyDown` would answer true
    // again.
    if (k.held == down) return;
    k.held = down;
    (down ? k.downFrame : k.upFrame) = frame_;
}

void Input::pointerMove(Vec2 at) {
    if (pointer_.held && at != pointer_.at) {
        // The first move in a new gap starts the sum afresh and later ones add to it: x going 10,
        // 13, 18 gives 8.
        if (pointer_.dragFrame != frame_) pointer_.dragged = {};
        pointer_.dragFrame = frame_;
        pointer_.dragged.x += at.x - pointer_.at.x;
        pointer_.dragged.y += at.y - pointer_.at.y;
        pointer_.movedSincePress = true;
    }
    pointer_.at = at;
}

void Input::pointerPress(Vec2 at) {
    if (pointer_.held) {
        // A press while already held counts as a move, so the first press keeps its position and
        // stamp.
        pointerMove(at);
        return;
    }
    pointer_.at = at;
    pointer_.pressedAt = at;
    pointer_.held = true;
    pointer_.movedSincePress = false;
    pointer_.pressedFrame = frame_;
}

void Input::pointerRelease(Vec2 at) {
    if (!pointer_.held) {
        pointer_.at = at;
        return;
    }
    // Runs before `held` is cleared, since `pointerMove` adds to the drag only while held.
    pointerMove(at);
    pointer_.held = false;
    pointer_.releasedFrame = frame_;
}

void Input::releaseAll() {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) setKey(static_cast<KeyCode>(i), false);
    pointerRelease(pointer_.at);
}

}  // namespace cb
