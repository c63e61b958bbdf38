#pragma once
// The panels and buttons both directors hold under the same names (the in-play controls and
// health display, the mission-text, pause panels and their buttons): written once for either
// director type.

#include <string>

#include "mission/MissionRules.h"
#include "platform/core/Engine.h"
#include "platform/core/ListEntry.h"
#include "platform/ui/Text.h"

namespace cb::mission {

template <typename Director> void showControls(Director& d, bool active) {
    setActive(d, d.UIObjects, active, "UIObjects");
    setActive(d, d.HealthCanvas, active, "HealthCanvas");
}

template <typename Director> void clearText(Director& d) {
    if (Text* label = refField(d, d.Mission_Text, "Mission_Text")) label->setText("");
    d.story.clear();
}

// The mission-text panel opened on an empty label, with the level's text ready to be typed.
template <typename Director> void openMissionText(Director& d) {
    showControls(d, false);
    setActive(d, d.ObjectivePanel, true, "ObjectivePanel");
    d.Clear_Text();
    if (const std::string* text = valueEntry(d, d.storyOfLevel, d.currentlevel, "storyOfLevel")) d.story = *text;
}

template <typename Director> void pause(Director& d) {
    setActive(d, d.PausePanel, true, "PausePanel");
    showControls(d, false);
    d.engine().time().setTimeScale(0);
}

template <typename Director> void resume(Director& d) {
    d.engine().time().setTimeScale(1);
    setActive(d, d.PausePanel, false, "PausePanel");
    showControls(d, true);
}

// Restart: the same scene again, with time running.
inline void replayLevel(Component& d) {
    d.engine().time().setTimeScale(1);
    d.engine().scenes().reloadActiveScene();
}

}  // namespace cb::mission
