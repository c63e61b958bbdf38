#pragma once
// Esc pauses a level and resumes it, as the on-screen Pause and the pause panel's Resume do: a
// press while the level is in play (its controls showing, no end begun) opens the pause panel;
// a press while it is open resumes. Elsewhere (a cut scene, the mission text, an end panel) the
// key does nothing.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class MissionDirector;

class PauseKey : public Component {
public:
    void onStarted() override;
    void onTick() override;

private:
    MissionDirector* director_ = nullptr;
};

}  // namespace cb
