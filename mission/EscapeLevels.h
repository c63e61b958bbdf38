#pragma once
// The escape's levels, one row each: what the escape director and the destinations do that
// differs by level. The code that reads a row is written once; a level is its file, its row here
// and its walkthrough.
//
// - Cut scenes are entries of the director's `CutScene` list, car markers entries of its
//   `PlayerCarPosition` list, dialogues entries of its `Conversations` list; -1 is none.
// - `EscapeLevels::at` of an index outside the table is the row of no level (past the last level
//   the player keeps the prisoner's clothes).
// - The director's content check reads each row: every entry a level's row names must be there.

#include <cstdint>
#include <span>

namespace cb {

struct EscapeLevel {
    // The cut scene it opens with, shown when the director is created; the mission text then
    // waits for a scene event.
    int openingCutScene = -1;
    // When that cut scene is hidden by the director (else the scene's own events hide it).
    enum class OpeningEnd : std::uint8_t { ByEvent, OnObjectiveOk, OnPlacing } openingEnd = OpeningEnd::ByEvent;
    bool bagWithoutTraffic = false;  // the plastic bag is shown and the traffic stops
    bool prisonerClothes = false;
    int carMarker = -1;
    bool withoutFigure = false;  // played without the player figure and its controls
    bool killGoalWins = false;
    int conversation = -1;         // the dialogue its destination opens and its next button closes
    int destinationCutScene = -1;  // the cut scene its destination plays
    bool nextOpensPanel = false;   // reached by the next button through the level panel, unlocked
};

class EscapeLevels {
public:
    static int count();
    static const EscapeLevel& at(int index);
    static std::span<const EscapeLevel> rows();
};

}  // namespace cb
