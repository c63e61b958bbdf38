#pragma once
// Where a front end hands what a person does to the engine: the window and the terminal feed
// every key, finger, tap and slide through here, so that whoever listens (a recording) sees
// exactly what the engine was given, between the same two frames.
//
// - Without a sink (null) each helper feeds the engine directly, as the front end did before.
// - A sink does the feeding itself, so it can look at the engine just before (is the key already
//   down, which stick lies under the finger) and know whether the input took (a click refused by
//   an inactive button reaches no one and is not told).
// - `stepped` follows each engine frame the front end runs; `ended` follows the last.

#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace cb {

class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void key(Input& input, KeyCode key, bool down) = 0;
    virtual void pointerPress(Input& input, Vec2 at) = 0;
    virtual void pointerMove(Input& input, Vec2 at) = 0;
    virtual void pointerRelease(Input& input, Vec2 at) = 0;
    virtual void releaseAll(Input& input) = 0;
    // The click's own answer: true when the button took it.
    virtual bool click(Button& button) = 0;
    virtual void slide(Slider& slider, float value) = 0;
    virtual void stepped() = 0;
    // What a window shows while the sink listens ("recording to walk.cbs"); empty: nothing.
    virtual const char* banner() const { return ""; }
};

inline void feedKey(InputSink* sink, Input& input, KeyCode key, bool down) {
    if (sink) sink->key(input, key, down);
    else input.setKey(key, down);
}
inline void feedPointerPress(InputSink* sink, Input& input, Vec2 at) {
    if (sink) sink->pointerPress(input, at);
    else input.pointerPress(at);
}
inline void feedPointerMove(InputSink* sink, Input& input, Vec2 at) {
    if (sink) sink->pointerMove(input, at);
    else input.pointerMove(at);
}
inline void feedPointerRelease(InputSink* sink, Input& input, Vec2 at) {
    if (sink) sink->pointerRelease(input, at);
    else input.pointerRelease(at);
}
inline void feedReleaseAll(InputSink* sink, Input& input) {
    if (sink) sink->releaseAll(input);
    else input.releaseAll();
}
inline bool feedClick(InputSink* sink, Button& button) { return sink ? sink->click(button) : button.click(); }
inline void feedSlide(InputSink* sink, Slider& slider, float value) {
    if (sink) sink->slide(slider, value);
    else slider.setValue(value);
}

}  // namespace cb
