#pragma once
// The brain of the kit's NPCs (guards, police, gangsters with guns): it stands or patrols, spots
// the player, hunts its target over the navigation mesh and attacks it in range. Registered as
// "NpcBrain".
//
// Parts: a NavMeshAgent (required: without one, one warning line naming the object, and the
// brain does nothing each frame until it has one); optional NpcShooter (the attack), Animator,
// voice AudioSource. Fields naming them are filled from the brain's own object when left empty.
//
// Behaviour, decided every "thinkInterval" seconds of game time (default 0.25) so that paths and
// sight lines are not asked for every frame:
// - Calm: walks "patrolPoints" in a loop at "walkSpeed", or stands where it is without any.
// - Spotting: when "huntsPlayer" is set (default) and the living player is within "sightRange"
//   metres and in sight from eye height, it targets the player (hunting-the-player flag).
// - Hunting: runs at "runSpeed" towards the target; within "attackRange" and in sight it stops,
//   turns to face the target and has its NpcShooter attack. A target that dies, goes inactive or
//   is destroyed is dropped and the brain goes back to its patrol. A target given from outside
//   (setTarget, as a hit does when the NPC turns on its attacker) is hunted at any distance.
// - Each frame: the player-is-behind flag (the player within "behindRange" metres and outside
//   the NPC's front half) and the optional "speedParameter" float of the animator (agent speed).
//
// Faction numbers are compared by damage rules deciding whether an NPC turns on another.
// While enabled the brain is in the NpcRoster; disabled or dead it is not.

#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace cb {

class Animator;
class AudioSource;
class CapsuleCollider;
class Collider;
class NavMeshAgent;
class NpcShooter;
class NpcSpawnPoint;
class SceneObject;
class Transform;

class NpcBrain : public Component {
public:
    // --- State that damage rules read and write ---
    bool damaged() const { return damaged_; }  // has-been-damaged
    void setDamaged(bool damaged) { damaged_ = damaged; }
    bool huntingPlayer() const { return huntingPlayer_; }
    bool ignoreFriendlyFire() const { return ignoreFriendlyFire_; }
    void setIgnoreFriendlyFire(bool ignore) { ignoreFriendlyFire_ = ignore; }
    // Target transform: the object hunted; null for none. Setting the player's object counts
    // as hunting the player.
    Transform* target() const;
    SceneObject* targetObject() const { return target_.get(); }
    void setTarget(SceneObject* target);
    NpcBrain* targetBrain() const { return targetBrain_.get(); }  // target AI
    void setTargetBrain(NpcBrain* brain) { targetBrain_ = Ref<NpcBrain>(brain); }
    float targetEyeHeight() const { return targetEyeHeight_; }
    void setTargetEyeHeight(float metres) { targetEyeHeight_ = metres; }
    bool playerAttacked() const { return playerAttacked_; }
    void setPlayerAttacked(bool attacked) { playerAttacked_ = attacked; }
    int factionNumber() const { return factionNumber_; }
    void setFactionNumber(int faction) { factionNumber_ = faction; }
    float eyeHeight() const { return eyeHeight_; }
    bool playerIsBehind() const { return playerIsBehind_; }
    void setPlayerIsBehind(bool behind) { playerIsBehind_ = behind; }
    double attackedTime() const { return attackedTime_; }  // game seconds of the last hit
    void setAttackedTime(double seconds) { attackedTime_ = seconds; }

    // --- Parts ---
    AudioSource* voice() const;
    Animator* animator() const;
    NavMeshAgent* agent() const;
    NpcShooter* attack() const;
    // Every collider on the NPC's object and below it, gathered when it is created.
    const std::vector<Ref<Collider>>& colliders() const { return colliders_; }

    // --- The player, as the brain sees it ---
    SceneObject* playerObject() const;
    CapsuleCollider* playerCapsule() const;

    // --- Spawning ---
    bool spawned() const { return spawned_; }
    NpcSpawnPoint* spawner() const;
    void markSpawned(NpcSpawnPoint& spawner);

    // --- Patrol ---
    const std::vector<Ref<SceneObject>>& patrolPoints() const { return patrolPoints_; }
    int patrolIndex() const { return patrolIndex_; }

    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;
    void onTick() override;

private:
    void think();
    void hunt(SceneObject& target);
    void patrol();
    bool targetGone(const SceneObject& target) const;
    void dropTarget();
    bool inSight(const SceneObject& target);
    Vec3 eye() const;
    Vec3 aimPoint(const SceneObject& target) const;
    void faceTowards(Vec3 point, float dt);

    // Settings.
    std::vector<Ref<SceneObject>> patrolPoints_;
    float walkSpeed_ = 1.5f;
    float runSpeed_ = 3.5f;
    float sightRange_ = 20.0f;
    float attackRange_ = 12.0f;
    float behindRange_ = 3.0f;
    float eyeHeight_ = 1.6f;
    float turnSpeed_ = 360.0f;
    float thinkInterval_ = 0.25f;
    int factionNumber_ = 1;
    bool huntsPlayer_ = true;
    bool ignoreFriendlyFire_ = false;
    std::string speedParameter_;
    Ref<AudioSource> voice_;
    Ref<Animator> animator_;
    Ref<NavMeshAgent> agent_;
    Ref<NpcShooter> attack_;

    // State.
    bool damaged_ = false;
    bool huntingPlayer_ = false;
    Ref<SceneObject> target_;
    Ref<NpcBrain> targetBrain_;
    float targetEyeHeight_ = 0.0f;
    bool playerAttacked_ = false;
    bool playerIsBehind_ = false;
    double attackedTime_ = 0;
    std::vector<Ref<Collider>> colliders_;
    bool spawned_ = false;
    Ref<NpcSpawnPoint> spawner_;
    int patrolIndex_ = 0;
    float sinceThought_ = 0.0f;
    bool inRange_ = false;  // attacking from where it stands
    std::vector<RaycastHit> sight_;
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
