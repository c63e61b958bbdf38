#pragma once
// One hit on a character, as every damage receiver of the first-person kit takes it: the
// player's weapons, the NPCs' guns, explosions and body zones all describe a hit this way.
//
// - damage in hit points; attackDir a direction (unit length when it comes from a weapon);
//   attackerPos a world point in metres (for the player's weapons, the view camera).
// - attacker and hitBody may be null. They are plain pointers, good only during the call that
//   hands the hit over: a receiver that needs them later keeps a Ref to the object.
// - bodyForce is carried for receivers that want it; the kit's weapons pass 0.

#include "platform/core/Math.h"

namespace cb {

class Transform;
class Rigidbody;

struct DamageHit {
    float damage = 0.0f;
    Vec3 attackDir;
    Vec3 attackerPos;
    Transform* attacker = nullptr;
    bool isPlayer = false;
    bool isExplosion = false;
    Rigidbody* hitBody = nullptr;
    float bodyForce = 0.0f;
};

}  // namespace cb
