#pragma once
// Integer hit points for a character (a fighter or the player), an optional health bar, the
// reactions to hits and the death by tag.
//
// - Collision hits count when the striking object carries the character's `EnemyTag`, at most
//   one a second. A hit that arrives with the hit points already at 0 or below plays the death;
//   the damage then comes off (so a character dies on the hit after the one that emptied it).
// - "Enemy" characters pop their health bar up for 2 s after each hit and step back by their
//   "Hittransform" child's offset.
// - Deaths: "Player" plays "Dead"; "Flesh" and "Enemy" characters stop their fighter, play
//   "type" 2 and "Dead", and are put away 4 s later. Other tags: nothing.
// - A death in a fight counts once as a kill with the scene's director, however many hits land
//   after it (a death played for the kit's NPC damage is counted by that component instead).
// - Missing optional parts (bar, "Hittransform", clips, damage giver) skip their steps.

#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class Image;

class HealthManager_AA : public Component {
public:
    static constexpr double kHitGuardSeconds = 1.0;
    static constexpr double kBarSeconds = 2.0;
    static constexpr double kRemoveSeconds = 4.0;
    static constexpr double kEffectSeconds = 0.5;

    Ref<Image> HealthBar;
    std::string EnemyTag;
    int HP = 0;
    int hp = 0;
    std::vector<ResourceRef> clips;
    std::vector<ResourceRef> gunhitclips;
    bool Took = false;

    void onStarted() override;
    void onCollisionEnter(const Collision& collision) override;

    // A striking collider that touched this character (from the physics collision, or from the
    // striking collider's own report when neither side is dynamic); true when it counted.
    bool collisionHit(SceneObject& striker, Vec3 contact, bool hasContact);

    void OnHit(const Collision& collision);
    void OnHit();
    void OnHit(Collider& collider);
    void OnHit(int dmg, const TemplateRef& fx, Vec3 pos, Quat rot);
    void OnHit(int dmg);
    void Die();
    void off_enemyhealthbar();
    void offthis_obj();
    void ResetTook();
    void Donee() {}
    void Finish() {}

    bool killCounted() const { return killCounted_; }

private:
    void hitByObject(SceneObject& striker, const Vec3* contact, bool fromCollider);
    void dieInFight();
    void popUpBar();
    void playOne(const std::vector<ResourceRef>& from);
    void showBar();
    bool killCounted_ = false;
    bool removalScheduled_ = false;
};

}  // namespace cb
