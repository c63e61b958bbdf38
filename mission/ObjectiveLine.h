#pragma once
// What the player reads during play besides the controls: the level's objective in one line, how
// many enemies are left to beat where the level counts kills, and, on the success panel, what the
// level paid. It reads the scene's mission director and writes its labels only when what they say
// changes.
//
// - The objective is the director's mission text for its level, shortened to what fits `longest`
//   characters: the whole text when it fits, else its last sentences that fit (the order comes
//   last in the mission texts), else the last sentence cut at a word with "...".
// - Kills left: the level's kill goal less the kills counted, never below zero; the label's object
//   is hidden in a level without a goal.
// - Paid: the coins gained since the level started, written while the label shows.
// - `lines`, the group holding the objective and the kills left, shows while the level is in play:
//   no end begun, none of the director's mission-text, pause, success or fail panels showing,
//   and the view not a cut scene's shot. A level that plays without the controls (the vents)
//   keeps its objective on screen.
// - Any label may be left out; a scene without a director leaves them as they are.

#include <string>
#include <string_view>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class MissionDirector;
class SceneObject;
class Text;

class ObjectiveLine : public Component {
public:
    Ref<SceneObject> lines;
    Ref<Text> objective;
    Ref<Text> killsLeft;
    Ref<Text> paid;
    int longest = 64;

    void onStarted() override;
    void onTick() override;

    // The one line for a mission text.
    static std::string shorten(std::string_view text, std::size_t longest);
    // Whether the level is in play, as `lines` shows.
    bool inPlay() const;

private:
    MissionDirector* director_ = nullptr;
    int level_ = -1;
    int left_ = -1;
    int paid_ = -1;
    int coinsAtStart_ = 0;
};

}  // namespace cb
