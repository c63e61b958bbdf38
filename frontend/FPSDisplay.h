#pragma once
// The average frame rate over the whole run: every frame, the whole part of (frames drawn since the
// game started / real seconds since the game started), shown as "60 FPS". The frames drawn are
// the front end's count (`DrawnFrames`): a window runs fixed game steps to the wall clock and draws
// as often as it can, so its engine frames say nothing of what a person sees. Headless, every
// frame run counts as drawn.
//
// - A steady rate reads as itself: the rounding that summing frame deltas leaves in game time
//   (600 frames of 1/60 s make 10.000000000000076 s) does not turn 60 into 59.
// - Before any real time has passed the quotient is not finite: the figure is 0 and the label
//   reads "0 FPS". A figure beyond the int range is held at its largest value.
// - A pause stops game time, not real time nor drawing: the figure stays what the display does.
// - No allocation per frame: the label's text is short enough to live inside the string.

#include "platform/core/Component.h"

namespace cb {

class DrawnFrames;
class Text;

class FPSDisplay : public Component {
public:
    int avgFrameRate = 0;
    Ref<Text> display_Text;

    void onStarted() override;
    void onTick() override;

    // The figure for `frames` frames over `seconds` of real time.
    static int averageOf(double frames, double seconds);

private:
    const DrawnFrames* drawn_ = nullptr;
    bool warned_ = false;
};

}  // namespace cb
