#pragma once
// A melee fighter's brain: it measures the distance to the player each frame, hands its patrol
// over at the chase radius, chases the player on the navigation mesh (stopping 2 m short),
// turns to face the player in striking range, and throws one of three punches whenever its
// timer runs past `punchRate`, its ready pose ("Firststate") shows and its turn among the fighters
// at the player has come (FightTurns: one punch at him every few seconds, however many stand
// round him). A punch switches its striking colliders on, and the player's sphere collider into
// a trigger, for 1.5 s.
//
// - The player is found through whichever director the scene holds; without one, the fighter
//   does nothing that frame.
// - Sharing the agent with the kit's NPC brain: inside the chase radius the fighter owns the
//   navigation agent (it sets the destination every frame, the brain only every think step);
//   outside it the brain's own patrol or hunt steers.
// - `dead` (set by the health manager) stops and disables the agent for good.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Animator;
class NavMeshAgent;
class PatrolWalker;
class SphereCollider;

class FightingPed_AA : public Component {
public:
    static constexpr float kStoppingDistance = 2.0f;
    static constexpr double kHitNumberSeconds = 0.4;
    static constexpr double kCollidersSeconds = 1.5;
    static constexpr float kTurnRate = 6.0f;

    Ref<Animator> animator;
    Ref<NavMeshAgent> navAgent;
    float distance = 0;
    bool dead = false;
    float YPrevAngle = 0;
    float m_Yaw = 0;
    bool punch = false;
    bool canPunch = false;
    float punchRate = 0;
    float max_followdistance = 25;
    float rate = 0;
    std::vector<Ref<SphereCollider>> enemycol;
    int temphitnumber = 0;

    void onStarted() override;
    void onTick() override;

    void UpdateRotation();
    void numbertozero();
    void re_offcollider();
    void backrealplayer();

private:
    void strike(SceneObject& player);
    Ref<SceneObject> player_;   // whose sphere collider the punch switched
    Ref<PatrolWalker> patrol_;  // taken once at start: the tick hands the patrol over
};

}  // namespace cb
