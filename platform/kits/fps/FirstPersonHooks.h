#pragma once
// The seams through which the first-person kit reports to the game. The kit never includes the
// game: each game layer fills these for an engine when the program's host builds it, and each
// hook left empty is skipped, so the kit also runs on its own (tests, a bare level).
//
//   auto& hooks = cb::FirstPersonHooks::of(engine);
//   hooks.playerDied = [](cb::FirstPersonPlayer& p) { ... the director of p's engine ... };
//
// - One set per engine, made on first use by `of(engine)` and kept as the engine's service: it
//   outlives scene loads and goes with its engine, and two engines in one process never see each
//   other's hooks. Main thread only.
// - Each hook is called synchronously from inside the kit's frame code (a tick, a trigger hook,
//   a routine) with the component that reports, whose `engine()` is the engine it belongs to; it
//   may switch objects on and off, but must not destroy the component it is given before it
//   returns (a deferred destroy is fine).

#include <functional>

namespace cb {

class Engine;
class FirstPersonPlayer;
class GunPickup;
class NpcDamage;
class SceneObject;
struct DamageHit;

struct FirstPersonHooks {
    // The player's death by any cause but drowning, right after the log line "Player died".
    std::function<void(FirstPersonPlayer& player)> playerDied;

    // A weapon pickup the player walked into, after the weapon was taken.
    std::function<void(GunPickup& pickup, FirstPersonPlayer& player)> weaponPickedUp;

    // A player weapon's shot or strike met a collider of `struck` (the collider's own object).
    // The game's own character damage lives behind it; the kit's NpcDamage on the same object is
    // reached right after, by the kit itself.
    std::function<void(SceneObject& struck, const DamageHit& hit)> weaponHit;

    // The damage rules of the kit's NPC damage component. Empty: the kit's plain rule (lose the
    // damage, die at 0 or below, count the kill) applies.
    std::function<void(NpcDamage& npc, const DamageHit& hit)> npcDamageRules;

    // One NPC killed, reported by NpcDamage::reportKill (the rules decide when).
    std::function<void(NpcDamage& npc)> npcKilled;

    // The engine's hooks, made empty the first time they are asked for.
    static FirstPersonHooks& of(Engine& engine);
};

}  // namespace cb
