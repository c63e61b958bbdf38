#pragma once
// The average frame rate over the whole run: every frame, the whole part of (frames since the
// game started / game seconds since the game started), shown as "60 FPS".
//
// - A steady rate reads as itself: the rounding that summing frame deltas leaves in game time
//   (600 frames of 1/60 s make 10.000000000000076 s) does not turn 60 into 59.
// - Before any game time has passed (the game paused from its first frame) the quotient is not
//   finite: the figure is 0 and the label reads "0 FPS". A figure beyond the int range is held
//   at its largest value.
// - A pause stops game time while frames go on being counted, so the figure rises.
// - No allocation per frame: the label's text is short enough to live inside the string.

#include "platform/core/Component.h"

namespace cb {

class Text;

class FPSDisplay : public Component {
public:
    int avgFrameRate = 0;
    Ref<Text> display_Text;

    void onTick() override;

    // The figure for `frames` frames over `gameSeconds` of game time.
    static int averageOf(double frames, double gameSeconds);

private:
    bool warned_ = false;
};

}  // namespace cb
