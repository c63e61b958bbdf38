#pragma once
// Analytics events of the tracked buttons: one operation per button, bound next to the button's
// own handler, each logging exactly one event (through the consent gate: nothing is sent before
// the player has agreed).

#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace cb {

class firebase_script : public Component {
public:
    void Play_Mainmenu();
    void Rate_us();
    void MoreAPps();
    void Privacy_Policy();
    void Mainmenu_EXit();
    void Exit_Yes();
    void Exit_No();
    void Charachter_Selection();
    void Vehicle_Selection();
    // "Main_Menu" followed directly by the text of the button's binding.
    void Mode_Selection(std::string mode);
    void Level_Selection();
    void Pause_home();
    void Pause_Restart();
    void Pause_Resume();
    void Success_Home();
    void Success_Next();
    void Success_Restart();
    void Fail_Restart();
    void Fail_Home();

private:
    void send(std::string_view name);
};

}  // namespace cb
