#pragma once
// The kit's damage component for its NPCs: hit points, the hit entry point every weapon,
// NPC shot, explosion and body zone calls, and the kit's two deaths. Registered as "NpcDamage".
//
// Rules and deaths:
// - applyDamage(hit) hands the hit to FirstPersonHooks::npcDamageRules when the game has set it;
//   the game's rules then decide the hit points, the turning on an attacker, slow motion, the
//   kill report and which death to call. Without rules the kit's plain rule applies: a hit on a
//   dead NPC is ignored; the damage comes off; the hit is recorded; the brain notes the time and,
//   if it was calm, turns on its attacker (the player, or an NPC of another faction); at 0 or
//   below the kill is reported and the NPC dies (ragdoll with more than one body, else plain).
// - ragdollDie(hitBody, bodyForce): plays "dieSound" where the NPC stands (volume 1, blend 1,
//   pitch 1, distances 1..500); takes the brain out of the NpcRoster and off its spawner; switches
//   off the animator, the attack (flash hidden), the brain's routines, its agent and the brain;
//   makes every body loose (non-kinematic) and keeps the brain's colliders off the player's
//   capsule; pushes `hitBody` along the recorded attack direction by "attackForce" (every body
//   out from the blast after an explosion); drops the held gun; starts the corpse removal.
// - die(): the plain death of an NPC without a ragdoll: the same, but the animator stays on and
//   gets the "deathTrigger" trigger (when set) and no body is loosened or pushed.
// - Either death runs once; later calls do nothing.
// - reportKill(): FirstPersonHooks::npcKilled, once per call.
//
// When the component becomes active: the brain ("AIComponent") and the body removal
// ("RemoveBodyComponent") are taken from the object when left empty; "sloMoDeathChance" is held
// in 0..1; with "removeBody" the body removal is switched off until death; initialHitPoints takes
// hitPoints; bodies are every Rigidbody on the object and below it, made kinematic (animated)
// while there is more than one.
//
// Dropped gun: "gunObj" (the gun in the hand) is hidden and "gunItem" (a template, normally with
// a GunPickup) is spawned at its pose, turned by "gunItemRotation" degrees and moved 0.45 m along
// the NPC's forward; with "gunStayTime" > 0 its GunPickup removes it after that time. Without the
// content library, the template or a held gun, nothing drops.

#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/kits/fps/DamageHit.h"

namespace cb {

class CorpseCleaner;
class NpcBrain;
class Rigidbody;
class SceneObject;

class NpcDamage : public Component {
public:
    // --- Hits ---
    void applyDamage(const DamageHit& hit);
    // The kit's own rule, also callable by game rules that want it as a fallback.
    void applyPlainRule(const DamageHit& hit);
    // Keeps the attacker's position, the direction and the explosion flag of a hit.
    void recordHit(const DamageHit& hit);

    // --- Deaths and the kill report ---
    void ragdollDie(Rigidbody* hitBody, float bodyForce);
    void die();
    void reportKill();
    bool deathPlayed() const { return deathPlayed_; }

    // --- State ---
    float hitPoints() const { return hitPoints_; }
    void setHitPoints(float hitPoints) { hitPoints_ = hitPoints; }
    float initialHitPoints() const { return initialHitPoints_; }
    bool dead() const { return hitPoints_ <= 0.0f; }
    bool ragdollActive() const { return ragdollActive_; }
    Vec3 attackerPos2() const { return attackerPos2_; }
    Vec3 attackDir2() const { return attackDir2_; }
    bool explosionCheck() const { return explosionCheck_; }
    const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
    NpcBrain* brain() const;
    CorpseCleaner* bodyRemoval() const;
    SceneObject* droppedGun() const { return gunInst_.get(); }

    // --- Settings ---
    float attackForce() const { return attackForce_; }
    float sloMoDeathChance() const { return sloMoDeathChance_; }
    bool sloMoBackstab() const { return sloMoBackstab_; }
    float sloMoDeathTime() const { return sloMoDeathTime_; }
    float sloMoBackstabTime() const { return sloMoBackstabTime_; }
    bool removeBody() const { return removeBody_; }
    float bodyStayTime() const { return bodyStayTime_; }
    float gunStayTime() const { return gunStayTime_; }
    bool myPolice() const { return myPolice_; }
    void setMyPolice(bool police) { myPolice_ = police; }
    const TemplateRef& deathObjPrefab() const { return deathObjPrefab_; }

    void onEnabled() override;

private:
    // What both deaths share: sound, registry, spawner, attack, agent, brain.
    bool beginDeath();
    void finishDeath();
    void loosenAndPush(Rigidbody* hitBody);
    void dropGun();
    void killOp() {
        DamageHit hit;
        hit.damage = hitPoints_;
        applyDamage(hit);
    }

    Ref<NpcBrain> brain_;
    Ref<CorpseCleaner> bodyRemoval_;
    float hitPoints_ = 100.0f;
    float initialHitPoints_ = 100.0f;
    float attackForce_ = 2.75f;
    TemplateRef gunItem_;
    Ref<SceneObject> gunObj_;
    Vec3 gunItemRotation_{0.0f, 180.0f, 180.0f};
    ResourceRef dieSound_;
    bool removeBody_ = false;
    float bodyStayTime_ = 15.0f;
    float gunStayTime_ = -1.0f;
    float sloMoDeathChance_ = 0.0f;
    bool sloMoBackstab_ = true;
    float sloMoDeathTime_ = 0.9f;
    float sloMoBackstabTime_ = 0.9f;
    bool myPolice_ = false;
    TemplateRef deathObjPrefab_;
    std::string deathTrigger_;

    std::vector<Ref<Rigidbody>> bodies_;
    Ref<SceneObject> gunInst_;
    Vec3 attackerPos2_;
    Vec3 attackDir2_;
    bool explosionCheck_ = false;
    bool ragdollActive_ = false;
    bool deathPlayed_ = false;
    static const bool registered_;
};

}  // namespace cb
