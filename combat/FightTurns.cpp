/*
 * Keeps the strike table the melee fighters share: a fighter asks mayStrike while its punch is
 * pending, and take records the strike and restarts the gap. Asking reserves nothing, so take must
 * follow before another fighter asks.
 */
#include "combat/FightTurns.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace cb {

FightTurns& FightTurns::of(Engine& engine) {
    if (FightTurns* turns = engine.service<FightTurns>()) return *turns;
    return engine.provide(std::make_shared<FightTurns>());
}

FightTurns::Turn* FightTurns::find(const SceneObject& player) {
    for (Turn& t : turns_)
        if (t.player.get() == &player) return &t;
    return nullptr;
}

bool FightTurns::mayStrike(const SceneObject& player, const Component& fighter, double now) {
    Turn* t = find(player);
    if (!t) return true;
    const bool last = t->striker.get() == &fighter;
    // If A struck at 10.0 and B was last refused at 15.98, then at 16.0 A is still refused while B
    // may go. Once B has not asked for more than 0.25 s, A may strike again.
    const bool refused = now - t->struckAt < kGapSeconds || (last && now - t->otherWaitedAt <= kWaitingSeconds);
    if (refused && !last) t->otherWaitedAt = now;
    return !refused;
}

void FightTurns::take(SceneObject& player, Component& fighter, double now) {
    Turn* place = find(player);
    if (!place)
        for (Turn& t : turns_)
            if (!t.player) {
                place = &t;
                break;
            }
    // More players than places: the oldest strike gives its place up.
    if (!place) {
        place = &turns_[0];
        for (Turn& t : turns_)
            if (t.struckAt < place->struckAt) place = &t;
    }
    // A reused place must not carry over the waiting time noted for its previous player.
    if (place->player.get() != &player) place->otherWaitedAt = -1e9;
    place->player = Ref<SceneObject>(&player);
    place->striker = Ref<Component>(&fighter);
    place->struckAt = now;
}

}  // namespace cb
