#pragma once
// What the two dialogue-line typers share: a line shown as ever longer beginnings of
// `fullText`, `delay` seconds of game time after each step, the object hidden 3 s after the
// line is complete.
//
// - `ShowText`: for i = 0..n characters, `currentText` = the first i, written into the label on
//   the component's own object, then a pause of `delay`; after the last pause `wait` is
//   scheduled in 3 s. The first step blanks the label.
// - The pauses stand still while the time scale is 0; the 3 s call fires even if the object has
//   been hidden meanwhile (it hides it again).
// - No label on the object: logged once per line; `currentText` still advances.
// - Characters are UTF-8 code points.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class LineTyper : public Component {
public:
    static constexpr double kHideAfterSeconds = 3.0;

    float delay = 0.1f;
    std::string fullText;
    std::string currentText;

    Routine ShowText();
    // Hides the component's own object.
    void wait();
};

}  // namespace cb
