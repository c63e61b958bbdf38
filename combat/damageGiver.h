#pragma once
// A striking collider (a fist, a foot, a weapon's end): how much a hit from it takes off a
// character's health, the effect its hits show, and 25 points of the player's kit health on
// every touch of the player, whatever `DamageToGive` says.
//
// Its touches of a character are reported to that character's health manager as collision hits
// by the striking collider itself, so a kinematic fist counts on a kinematic fighter too (the
// physics reports collisions only where one side is dynamic).

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class damageGiver : public Component {
public:
    static constexpr float kPlayerDamage = 25.0f;

    int DamageToGive = 0;
    TemplateRef HitFx;

    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;
};

}  // namespace cb
