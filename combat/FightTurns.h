#pragma once
// The melee fighters around one player strike in turns: once a fighter's punch at the player has
// started, no fighter starts another at that player for `kGapSeconds` of game time. The others
// keep their punch pending, as they do while their ready pose is not shown, and when the turn is
// over it goes round: the fighter that struck last lets one that has been waiting go first. A
// fighter alone is held back only when its own `punchRate` is shorter than the gap.
//
// - One table per engine, made on first use by `of(engine)` and kept as the engine's service.
// - Turns are kept per player object (a handful at most); a player whose object is gone frees its
//   place, so the next level's player starts with the turn free.
// - Game time: a paused game holds the turns where they are.

#include <array>

#include "platform/core/Handle.h"

namespace cb {

class Component;
class Engine;
class SceneObject;

class FightTurns {
public:
    static constexpr double kGapSeconds = 6.0;
    // A fighter refused this recently still counts as waiting for the turn.
    static constexpr double kWaitingSeconds = 0.25;

    static FightTurns& of(Engine& engine);

    // Whether `fighter` may start a punch at `player` at game time `now`; a refusal counts it as
    // waiting for the turn.
    bool mayStrike(const SceneObject& player, const Component& fighter, double now);
    // `fighter`'s punch at `player` started at game time `now`.
    void take(SceneObject& player, Component& fighter, double now);

private:
    struct Turn {
        Ref<SceneObject> player;
        Ref<Component> striker;  // who struck last
        double struckAt = 0;
        double otherWaitedAt = -1e9;  // when a fighter other than the last striker was refused
    };
    Turn* find(const SceneObject& player);
    static constexpr std::size_t kPlayers = 4;
    std::array<Turn, kPlayers> turns_{};
};

}  // namespace cb
