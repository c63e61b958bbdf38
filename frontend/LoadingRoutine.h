#pragma once
// The loading routine shared by the main menu, the character selection and the level selection:
// loads a scene in the background behind a progress bar that fills in a fixed time.
//
// - Waits one frame, then asks for the scene with activation held back; from that frame on, once
//   a frame: stops when the load is done; adds delta / timeLoadNextScene to the bar's slider;
//   writes the bar as a whole percentage ("37%"); allows activation once the load stands at 0.9
//   and the bar is full.
// - The bar is driven by time, not by the load, and starts from the value it has in the scene.
// - Runs until the new scene replaces the one it belongs to; game time: at time scale 0 the bar
//   stands still and the scene never comes.
// - A missing bar or label is logged once and the load still goes ahead when the bar would be
//   full (treated as full at once), so a player is never stuck.
// - Each owner runs one at a time (`SceneLoading`): a second press while it runs does nothing.

#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class Component;
class SceneObject;
class Text;

// The routine, started by `owner` (which first shows its loading panel).
Routine loadSceneBehindBar(Component& owner, std::string sceneName, Ref<SceneObject> loadingBar, Ref<Text> percentage,
                           float timeLoadNextScene);

// One owner's loading routine, started at most once at a time. On a device the loading panel
// covers the owner's buttons, but a second press can still arrive (a double tap, a script): a
// second routine would move the same bar and fill it twice as fast. The owner asks `running`
// before it shows its panel, then `start`s.
class SceneLoading {
public:
    bool running(const Component& owner) const;
    // Starts the routine on `owner` unless the previous one still runs; says whether it started.
    bool start(Component& owner, std::string sceneName, Ref<SceneObject> loadingBar, Ref<Text> percentage,
               float timeLoadNextScene);

private:
    RoutineId routine_;
};

// "37%": the bar's value times 100, rounded to a whole number.
std::string percentText(float value);

}  // namespace cb
