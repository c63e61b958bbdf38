#pragma once
// What the mission layer hands the kits of one engine: the one place where each of its classes
// says which kit hook it answers (the player's death and a weapon picked up, for the directors).
// The program's host calls it for every engine it builds, before the first scene loads, so a hook
// always reaches the game of its own engine.

namespace cb {

class Engine;

void provideMissionHooks(Engine& engine);

}  // namespace cb
