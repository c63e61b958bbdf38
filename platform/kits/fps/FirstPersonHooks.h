#pragma once
// The seams through which the first-person kit reports to the game. The kit never includes the
// game: the game layer fills these once at start-up (the program's wiring), and each hook it
// leaves empty is skipped, so the kit also runs on its own (tests, a bare level).
//
//   auto& hooks = cb::FirstPersonHooks::get();
//   hooks.playerDied = [](cb::FirstPersonPlayer&) { if (auto* d = My_Game_Manager1::Instance()) d->Failed(); };
//
// - Process-wide and kept across scene loads, like the game's own statics. Main thread only.
// - Each hook is called synchronously from inside the kit's frame code (a tick, a trigger hook,
//   a routine); it may switch objects on and off, but must not destroy the component it is given
//   before it returns (a deferred destroy is fine).
// - Tests keep a copy (`FirstPersonHooks saved = FirstPersonHooks::get();`) and put it back.

#include <functional>

namespace cb {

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

    static FirstPersonHooks& get();
};

}  // namespace cb
