#pragma once
// A story text typed out one character at a time, 0.006 s of real time per character, so it
// types on while the game is paused.
//
// - Created: `story` takes the text of `txt` and the label is emptied.
// - Started: `Show_text` starts `PlayText`, which appends each character of `story` in turn and
//   ends with the whole text shown. Types once per object lifetime.
// - A missing label is logged; nothing is typed.

#include <string>

#include "platform/core/Component.h"

namespace cb {

class Text;

class Text_script : public Component {
public:
    static constexpr double kSecondsPerCharacter = 0.006;

    Ref<Text> txt;
    std::string story;

    void onCreated() override;
    void onStarted() override;

    void Show_text();
    Routine PlayText();
};

}  // namespace cb
