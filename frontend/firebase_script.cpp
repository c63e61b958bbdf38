/*
 * Turns button presses into analytics events: a button is bound to an operation registered by
 * name, and the operation hands its event name to send, the one route to the consent gate. No
 * state is kept, so the operations can run in any order and each press calls the gate again. Event
 * names begin with Main_Menu for the menu buttons and with GamePlay for the pause, success and
 * fail ones.
 */
#include "frontend/firebase_script.h"

#include "platform/core/ClassRegistry.h"
#include "platform/services/ConsentGate.h"

namespace cb {

namespace {
// Bindings refer to an operation by its string, so the strings keep the methods' spelling, odd
// capitals included; changing one means changing the bindings that use it.
const bool registered = registerClass<firebase_script>("firebase_script", [](auto& c) {
    c.op("Play_Mainmenu", &firebase_script::Play_Mainmenu)
        .op("Rate_us", &firebase_script::Rate_us)
        .op("MoreAPps", &firebase_script::MoreAPps)
        .op("Privacy_Policy", &firebase_script::Privacy_Policy)
        .op("Mainmenu_EXit", &firebase_script::Mainmenu_EXit)
        .op("Exit_Yes", &firebase_script::Exit_Yes)
        .op("Exit_No", &firebase_script::Exit_No)
        .op("Charachter_Selection", &firebase_script::Charachter_Selection)
        .op("Vehicle_Selection", &firebase_script::Vehicle_Selection)
        .op("Mode_Selection", &firebase_script::Mode_Selection)
        .op("Level_Selection", &firebase_script::Level_Selection)
        .op("Pause_home", &firebase_script::Pause_home)
        .op("Pause_Restart", &firebase_script::Pause_Restart)
        .op("Pause_Resume", &firebase_script::Pause_Resume)
        .op("Success_Home", &firebase_script::Success_Home)
        .op("Success_Next", &firebase_script::Success_Next)
        .op("Success_Restart", &firebase_script::Success_Restart)
        .op("Fail_Restart", &firebase_script::Fail_Restart)
        .op("Fail_Home", &firebase_script::Fail_Home);
});
}  // namespace

void firebase_script::send(std::string_view name) { ConsentGate::logEvent(engine(), name); }

// Event names are literals and do not always match the method: Mainmenu_EXit sends
// Main_MenuMainMenu_Exit. Renaming a method therefore leaves the logged event as it was.
void firebase_script::Play_Mainmenu() { send("Main_MenuPlay"); }
void firebase_script::Rate_us() { send("Main_MenuRate_us"); }
void firebase_script::MoreAPps() { send("Main_MenuMore_Apps"); }
void firebase_script::Privacy_Policy() { send("Main_MenuPolicy_Policy"); }
void firebase_script::Mainmenu_EXit() { send("Main_MenuMainMenu_Exit"); }
void firebase_script::Exit_Yes() { send("Main_MenuExit_Yes"); }
void firebase_script::Exit_No() { send("Main_MenuExit_No"); }
void firebase_script::Charachter_Selection() { send("Main_MenuCharachter_Select"); }
void firebase_script::Vehicle_Selection() { send("Main_MenuVehicle_Select"); }
// The joined string is a temporary that lives until send returns, which covers the view passed to
// it. A binding text of "Race" gives "Main_MenuRace", and an empty one gives plain "Main_Menu".
void firebase_script::Mode_Selection(std::string mode) { send("Main_Menu" + mode); }
void firebase_script::Level_Selection() { send("Main_MenuLevel_Select"); }
void firebase_script::Pause_home() { send("GamePlayPause_home"); }
void firebase_script::Pause_Restart() { send("GamePlayPause_Restart"); }
void firebase_script::Pause_Resume() { send("GamePlayPause_Resume"); }
void firebase_script::Success_Home() { send("GamePlaySuccess_Home"); }
void firebase_script::Success_Next() { send("GamePlaySuccess_Next"); }
void firebase_script::Success_Restart() { send("GamePlaySuccess_Restart"); }
void firebase_script::Fail_Restart() { send("GamePlayFail_Restart"); }
void firebase_script::Fail_Home() { send("GamePlayFail_Home"); }

}  // namespace cb
