#pragma once
// The seams through which the vehicle kit asks the game for what only the game knows. The kit
// never includes the game: the game's vehicles layer fills these for an engine when the
// program's host builds it, and a hook left empty is skipped.
//
// - One set per engine, made on first use by `of(engine)` and kept as the engine's service: it
//   outlives scene loads and goes with its engine, and two engines in one process never see each
//   other's hooks. Main thread only.
// - Each hook is called synchronously with the component that asks; its `engine()` is the engine
//   the answer must come from.

#include <functional>

namespace cb {

class Engine;
class MapDrag;
class SceneObject;

struct VehicleHooks {
    // The player icon the big map centres on when its "playerIcon" field is empty: the map
    // screen spawns it, so only the game can say which object it is. Null: none yet.
    std::function<SceneObject*(MapDrag& map)> playerIcon;

    // The engine's hooks, made empty the first time they are asked for.
    static VehicleHooks& of(Engine& engine);
};

}  // namespace cb
