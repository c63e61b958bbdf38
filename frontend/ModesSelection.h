#pragma once
// The mode panel of the mode and level selection: choose mode 1 or 2, then go on to the level
// panel. Sits on the mode panel itself; only one of the mode and level panels is shown at a time.
//
// - The chosen mode is written to the preference "ModeNumber" (1 or 2) for the mission directors.
// - Mode 2 is open once "UnlockMode" reads 1, the value the directors write when the player has
//   passed the last level of the first mode; any other value keeps it closed, and choosing it
//   then shows `AlertPanel` and leaves "ModeNumber" as it was.
// - Child 1 of each `Modes` entry is its highlight. An entry or child missing from the scene logs
//   one line and that step is skipped.
// - Button handlers only; nothing happens per frame.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Button;
class SceneObject;

class ModesSelection : public Component {
public:
    std::vector<Ref<SceneObject>> Modes;  // mode 1 first
    Ref<Button> NextButton_onModes;
    Ref<SceneObject> AlertPanel;
    Ref<SceneObject> Levels_Panel;

    void onStarted() override;

    // Bound to buttons.
    void SelecMode(int type);
    void Next_On_Modes();
    void Back_on_Modes();

    // Whether the preference store opens mode 2.
    static bool modeTwoOpen(int unlockMode) { return unlockMode == 1; }

private:
    void clearHighlights();
    void highlight(int entry);
};

}  // namespace cb
