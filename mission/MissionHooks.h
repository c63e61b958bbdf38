#pragma once
// What the mission layer hands the kits of one engine: the one place where each director says
// which kit hook it answers. The second director hears of the player's death (it fails the level),
// of a weapon picked up (the fire and zoom buttons appear) and of each NPC the kit's damage counts
// as killed (the kill rule). The program's host calls it for every engine it builds, before the
// first scene loads; each report reaches the director of the reporting component's own engine.

namespace cb {

class Engine;

void provideMissionHooks(Engine& engine);

}  // namespace cb
