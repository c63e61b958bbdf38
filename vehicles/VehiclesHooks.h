#pragma once
// What the vehicles layer hands the kits of one engine: the one place where each of its classes
// says which kit hook it answers (the big map's player icon, for the maps). The program's host
// calls it for every engine it builds, before the first scene loads, so a hook always reaches the
// game of its own engine.

namespace cb {

class Engine;

void provideVehiclesHooks(Engine& engine);

}  // namespace cb
