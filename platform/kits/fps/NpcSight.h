#pragma once
// Sight lines for the kit's NPCs: can `looker` see `target` from `from` to `to`?
//
// - One ray cast through the PhysicsSystem that sees triggers too (the player is met through its
//   trigger capsule): colliders of the looker's own object tree are seen through, triggers of
//   anyone else are seen through, the first collider of the target's tree means "in sight", and
//   any other solid collider before it blocks the view. A ray that meets nothing counts as clear.
// - `scratch` is reused between calls so that a steady frame allocates nothing.
// - `from` equal to `to` is in sight.

#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace cb {

class Engine;
class SceneObject;

class NpcSight {
public:
    static bool clear(Engine& engine, const SceneObject& looker, Vec3 from, const SceneObject& target, Vec3 to,
                      std::vector<RaycastHit>& scratch);
};

}  // namespace cb
