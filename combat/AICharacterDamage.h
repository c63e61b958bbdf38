#pragma once
// What happens to an armed character (guard, police, gangster with a gun) hurt by the player's
// weapons: its hit points fall under the shared damage rules (turning on the attacker, backstabs,
// slow motion), and at 0 it dies once: `onDie` is raised, the voice stops, a kill by the player
// may bring slow motion (the run's seeded random source decides), and it falls as a ragdoll —
// brain, attack, agent and animation off, a 0.02 s later push on the struck body (outward from a
// blast, along the shot otherwise), the gun dropped a frame later — or, with one body or none,
// goes limp through its own character controller.
//
// The ragdoll switch-over runs over two frames: the first frame of a living character makes its
// bodies kinematic with the gun in hand; the first frame after a death makes them fall and drops
// the gun. A character with fewer than two bodies never switches.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace cb {

class CorpseCleaner;
class NpcBrain;
class Rigidbody;

class AICharacterDamage : public Component {
public:
    static constexpr float kGunForward = 0.45f;
    static constexpr double kPushDelay = 0.02;

    BindingList onDie;
    Ref<NpcBrain> AIComponent;
    Ref<CorpseCleaner> RemoveBodyComponent;
    float hitPoints = 100;
    float initialHitPoints = 100;
    float attackForce = 2.75f;
    TemplateRef gunItem;
    Ref<SceneObject> gunObj;
    Ref<SceneObject> gunInst;
    Vec3 gunItemRotation{0, 180, 180};
    std::vector<Ref<Rigidbody>> bodies;
    bool ragdollActive = false;
    bool ragdollState = false;
    ResourceRef dieSound;
    bool removeBody = false;
    float bodyStayTime = 15;
    float gunStayTime = -1;
    float sloMoDeathChance = 0;
    bool sloMoBackstab = true;
    float sloMoDeathTime = 0.9f;
    float sloMoBackstabTime = 0.9f;
    Vec3 attackerPos2;
    Vec3 attackDir2;
    Ref<SceneObject> myTransform;
    bool explosionCheck = false;

    void onEnabled() override;
    void onTick() override;

    void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                     bool isExplosion, Rigidbody* hitBody, float bodyForce);
    void RagDollDie(Rigidbody* hitBody, float bodyForce);
    Routine ApplyForce(Ref<Rigidbody> body, float force);
    void Die();
    static void CopyTransformsRecurse(const SceneObject& src, SceneObject& dst);

private:
    void dropGun();
};

}  // namespace cb
