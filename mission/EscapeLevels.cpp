#include "mission/EscapeLevels.h"

#include <array>

namespace cb {

namespace {

using End = EscapeLevel::OpeningEnd;

const std::array<EscapeLevel, 10> kLevels = {{
    // 0: the cell block; the laundry door plays the first cut scene.
    {.destinationCutScene = 0},
    // 1: the laundry van carries him out, watched from outside.
    {.openingCutScene = 1, .withoutFigure = true},
    // 2: the car park and the drive to the old bridge.
    {.openingCutScene = 2, .openingEnd = End::OnObjectiveOk, .carMarker = 0, .nextOpensPanel = true},
    // 3: the checkpoint: put the guards down.
    {.openingCutScene = 3, .carMarker = 1, .killGoalWins = true},
    // 4: the market: the traffic stops, the bag waits.
    {.openingCutScene = 4, .openingEnd = End::OnPlacing, .bagWithoutTraffic = true, .destinationCutScene = 5},
    // 5: the safe house: the old cellmate's talk.
    {.conversation = 0},
    // 6 to 9: caught, the punishment cell, the armoury, the river: in the prisoner's clothes.
    {.prisonerClothes = true},
    {.prisonerClothes = true, .destinationCutScene = 6},
    {.prisonerClothes = true},
    {.prisonerClothes = true, .withoutFigure = true},
}};

const EscapeLevel kBeforeLevels{};
const EscapeLevel kBeyondLevels{.prisonerClothes = true};

}  // namespace

int EscapeLevels::count() { return static_cast<int>(kLevels.size()); }

const EscapeLevel& EscapeLevels::at(int index) {
    if (index < 0) return kBeforeLevels;
    return index < count() ? kLevels[static_cast<std::size_t>(index)] : kBeyondLevels;
}

std::span<const EscapeLevel> EscapeLevels::rows() { return kLevels; }

}  // namespace cb
