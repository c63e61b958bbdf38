#pragma once
// The level panel of the mode and level selection: unlock the level entries the player has
// earned, choose one, and load the gameplay scene behind the loading bar.
//
// - Entry k of `Levels` selects level `firstLevel` + k: its button passes k to `SelectLevel`,
//   which sets `GlobalScripts::CurrLevelIndex` (the level index the gameplay scene's director
//   reads). `firstLevel` is 0 for a panel that starts at the first level, 12 for the story's
//   second mode; the unlocking below counts entries, whatever level they start.
//   Child 1 of an entry is its lock overlay, child 2 its selection highlight.
// - Start-up (the first time the panel is shown, once per visit to the scene): "Mission1" is
//   brought into 0..10 when stored as less than 0 (becomes 1) or more than 10 (becomes 10), and
//   the entries below it are unlocked. Entries at or above it stay as the scene placed them, so
//   the first level's entry must be placed unlocked ("Mission1" 0 unlocks none).
// - A locked entry cannot be chosen because its button is not interactable; `SelectLevel` itself
//   does not look at `levelOpen`. An index outside `Levels` still sets the level index, logs one
//   line and shows neither highlight nor next button.
// - `Next_on_Levels` loads `Scene_Name` behind the shared loading routine; a second press while it
//   runs does nothing.
// - Button handlers only; nothing happens per frame.

#include <vector>

#include "frontend/LoadingRoutine.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Button;
class SceneObject;
class Slider;
class Text;

class LevelSelection : public Component {
public:
    std::vector<Ref<SceneObject>> Levels;
    Ref<Button> NextButton_On_Levels;
    Ref<SceneObject> LoadingPanel;
    Ref<SceneObject> modePanel;
    Ref<Slider> LoadingBar;
    Ref<Text> LoadingPercentage;
    SceneName Scene_Name;
    float TimeLoadNextScene = 0;
    int levelOpen = 0;   // state: the number of unlocked entries, from "Mission1"
    int firstLevel = 0;  // the level index entry 0 starts

    void onStarted() override;

    // Bound to buttons.
    void SelectLevel(int index);
    void Next_on_Levels();
    void Back_On_Level();

private:
    void clearHighlights();

    SceneLoading loading_;
};

}  // namespace cb
