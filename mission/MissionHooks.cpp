#include "mission/MissionHooks.h"

#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneSingleton.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/GunPickup.h"
#include "platform/kits/fps/NpcDamage.h"

namespace cb {

namespace {

// The second director of the scene the reporting component plays in; null in a level without
// one (the kit then only does its own part).
My_Game_Manager1* directorOf(const Component& reporter) {
    return SceneSingleton<My_Game_Manager1>::get(reporter.engine());
}

}  // namespace

void provideMissionHooks(Engine& engine) {
    FirstPersonHooks& hooks = FirstPersonHooks::of(engine);
    // The player's death fails the level of whichever director the scene holds: the story's
    // player carries the kit's health too, and a fight lost there ends as a lost escape does.
    hooks.playerDied = [](FirstPersonPlayer& player) {
        if (My_Game_Manager1* director = directorOf(player)) director->Failed();
        else if (My_Game_Manager* story = SceneSingleton<My_Game_Manager>::get(player.engine())) story->Failed();
    };
    // The weapon pickup goes to the second director.
    hooks.weaponPickedUp = [](GunPickup& pickup, FirstPersonPlayer& /*player*/) {
        if (My_Game_Manager1* director = directorOf(pickup)) director->WeaponPickedUp();
    };
    // A kill counts with whichever director the scene holds: the story's levels fight the kit's
    // NPCs too, and nothing else would raise that director's kill counter.
    hooks.npcKilled = [](NpcDamage& npc) {
        if (My_Game_Manager1* director = directorOf(npc)) director->ReportKill();
        else if (My_Game_Manager* story = SceneSingleton<My_Game_Manager>::get(npc.engine())) story->ReportKill();
    };
}

}  // namespace cb
