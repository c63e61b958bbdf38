#pragma once
// A striking collider (a fist, a foot, a weapon's end): how much a hit from it takes off a
// character's health, the effect its hits show, and 25 points of the player's kit health on
// every touch of the player, whatever `DamageToGive` says.
//
// A strike is one spell of the striking collider being switched on. It hurts a character once,
// however many of that character's colliders it touches (the player's body and the sphere the
// fighters switch both read as "Player"); the next strike may hurt it again.
//
// Its touches of a character are reported to that character's health manager as collision hits
// by the striking collider itself, so a kinematic fist counts on a kinematic fighter too (the
// physics reports collisions only where one side is dynamic).

#include <cstdint>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class damageGiver : public Component {
public:
    static constexpr float kPlayerDamage = 25.0f;

    int DamageToGive = 0;
    TemplateRef HitFx;

    void onCreated() override;
    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& collision) override;

private:
    // Whether this strike has already hurt `health`, a character's health (starts a new strike's
    // record when the collider was switched on again since the last touch).
    bool struckThisStrike(const Component& health);
    void remember(const Component& health) { struck_.push_back(health.id()); }

    std::uint32_t strike_ = 0;
    std::vector<SlotId> struck_;
    bool warned_ = false;
};

}  // namespace cb
