/*
 * Drives a melee fighter that follows the player, turns to face him within reach and punches on a
 * timer. onTick measures the distance, steers the agent, feeds the animator and decides when a
 * pending punch may start; strike then starts it and takes the shared turn. Two delayed calls end
 * the punch: numbertozero clears the animator's hit number and re_offcollider switches the
 * colliders off again. The `punch` flag carries a due punch from tick to tick until it is struck
 * or the player leaves reach.
 */
#include "combat/FightingPed_AA.h"

#include "combat/FightTurns.h"
#include "mission/MissionDirector.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorUse.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/kits/character/PatrolWalker.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/SphereCollider.h"

namespace cb {

namespace {
using F = FightingPed_AA;
// The initializer does the registering, so it runs at static initialization without a call from
// elsewhere. Fields and ops are bound by their string names, so renaming a member here need not
// change the string.
const bool registered = registerClass<F>("FightingPed_AA", [](auto& c) {
    c.field("animator", &F::animator)
        .field("navAgent", &F::navAgent)
        .field("distance", &F::distance)
        .field("dead", &F::dead)
        .field("YPrevAngle", &F::YPrevAngle)
        .field("m_Yaw", &F::m_Yaw)
        .field("punch", &F::punch)
        .field("canPunch", &F::canPunch)
        .field("punchRate", &F::punchRate)
        .field("max_followdistance", &F::max_followdistance)
        .field("rate", &F::rate)
        .field("enemycol", &F::enemycol)
        .field("temphitnumber", &F::temphitnumber);
    c.op("numbertozero", &F::numbertozero)
        .op("re_offcollider", &F::re_offcollider)
        .op("backrealplayer", &F::backrealplayer);
    c.check(animatorTakes(&F::animator, "animator",
                          {{"speed", AnimationParameterType::Float},
                           {"canPunch", AnimationParameterType::Bool},
                           {"yaw", AnimationParameterType::Float},
                           {"hitnumber", AnimationParameterType::Int}}));
});
}  // namespace

void FightingPed_AA::onStarted() {
    animator = getComponent<Animator>();
    patrol_ = getComponent<PatrolWalker>();
}

void FightingPed_AA::onTick() {
    SceneObject* player = MissionDirector::playerOf(*this);
    if (!player) return;
    const Vec3 P = player->transform().position();
    distance = (P - transform().position()).length();
    NavMeshAgent* agent = navAgent.get();
    Animator* anim = animator.get();
    if (dead) {
        // The enabled check makes this run once: later ticks find the agent already off. It is
        // stopped first, while still enabled.
        if (agent && agent->enabled()) {
            agent->stop();
            agent->setEnabled(false);
        }
        // A brain that chased with the fighter would go on steering the stopped agent.
        if (NpcBrain* brain = getComponent<NpcBrain>(); brain && brain->enabled()) brain->setEnabled(false);
    } else {
        if (PatrolWalker* walker = patrol_.get()) {
            // At exactly max_followdistance neither branch runs, so the walker keeps its present
            // state.
            if (distance < max_followdistance) walker->setMoving(false);
            else if (distance > max_followdistance) walker->setMoving(true);
        }
        if (distance < max_followdistance && agent) {
            if (!agent->enabled()) agent->setEnabled(true);
            agent->setStoppingDistance(kStoppingDistance);
            agent->setDestination(P);
            // The animator gets the share of full speed, such as 0.5 at half speed; the check on
            // speed() avoids dividing by zero.
            if (anim && agent->speed() > 0) anim->setFloat("speed", agent->velocity().length() / agent->speed());
        }
        // Reach is the agent's own stopping distance, so the fighter can punch from where the
        // agent halts. Without an agent it never punches.
        canPunch = agent && distance <= agent->stoppingDistance();
        if (canPunch) UpdateRotation();
        if (anim) anim->setBool("canPunch", canPunch);
        // Taken after UpdateRotation, so this tick's turn towards the player is included.
        m_Yaw = deltaAngle(YPrevAngle, transform().eulerAngles().y);
        if (anim) anim->setFloat("yaw", m_Yaw);
        if (!canPunch) {
            punch = false;
        } else {
            bool tryNow = true;
            // The comparison is strict and the resetting tick adds no time. With punchRate 2 and
            // ticks of 0.5 s, rate climbs to 2.5 in five ticks, and the sixth resets it to 0 and
            // sets punch. Leaving reach clears punch but keeps rate, so the count resumes on
            // return.
            if (rate > punchRate) {
                rate = 0;
                punch = true;
            } else {
                rate += engine().time().deltaTime();
                tryNow = punch;
            }
            // A pending punch waits for the ready pose and for its turn among the fighters at the
            // player; both keep it pending.
            if (tryNow && anim && anim->isInState("Firststate") &&
                FightTurns::of(engine()).mayStrike(*player, *this, engine().time().time()))
                strike(*player);
        }
    }
    // Must stay last: m_Yaw is measured against the heading stored here on the previous tick.
    YPrevAngle = transform().eulerAngles().y;
}

void FightingPed_AA::strike(SceneObject& player) {
    const int n = engine().random().range(1, 4);
    temphitnumber = n;
    if (Animator* anim = animator.get()) anim->setInteger("hitnumber", n);
    for (const auto& fist : enemycol)
        if (SphereCollider* c = fist.get()) c->setEnabled(true);
    if (auto* body = player.getComponent<SphereCollider>()) {
        body->setEnabled(true);
        body->setTrigger(true);
    }
    // Remembered so that re_offcollider resets the same player's collider, even if playerOf gives
    // another by then.
    player_ = &player;
    FightTurns::of(engine()).take(player, *this, engine().time().time());
    invoke(kHitNumberSeconds, [this] { numbertozero(); });
    invoke(kCollidersSeconds, [this] { re_offcollider(); });
    punch = false;
}

void FightingPed_AA::UpdateRotation() {
    SceneObject* player = MissionDirector::playerOf(*this);
    if (!player) return;
    const Vec3 toPlayer = player->transform().position() - transform().position();
    // With both at the same point there is no direction to look along.
    if (toPlayer.length() < 1e-6f) return;
    const float target = Quat::lookRotation(toPlayer).eulerAngles().y;
    const Vec3 e = transform().eulerAngles();
    // Covers a fraction of the remaining angle per tick, so the turn slows as it nears the target.
    // Only yaw changes; pitch and roll are kept.
    const float yaw = lerpAngle(e.y, target, kTurnRate * engine().time().deltaTime());
    transform().setEulerAngles({e.x, yaw, e.z});
}

void FightingPed_AA::numbertozero() {
    if (Animator* anim = animator.get()) anim->setInteger("hitnumber", 0);
}

void FightingPed_AA::re_offcollider() {
    for (const auto& fist : enemycol)
        if (SphereCollider* c = fist.get()) c->setEnabled(false);
    SceneObject* player = player_.get();
    // If the player struck is gone, the current one is used, and with neither only the fists are
    // reset.
    if (!player) player = MissionDirector::playerOf(*this);
    if (auto* body = player ? player->getComponent<SphereCollider>() : nullptr) {
        body->setEnabled(false);
        body->setTrigger(false);
    }
}

// Restarts the wait for the next punch; one already pending stays pending.
void FightingPed_AA::backrealplayer() { rate = 0; }

}  // namespace cb
