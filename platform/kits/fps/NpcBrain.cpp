/*
 * Runs an NPC that patrols, spots the player, chases and attacks. Each tick turns the NPC and
 * attacks, while the decisions are made in think(), once per thinkInterval_. think() drops a
 * target that is gone, may pick the player, and then hands over to hunt() or patrol(), which steer
 * the agent. The outcome reaches the following ticks through target_ and inRange_: hunt() sets
 * inRange_, and onTick() aims and attacks while it holds. think(), hunt() and patrol() use the
 * agent unchecked and rely on onTick() having found one.
 */
#include "platform/kits/fps/NpcBrain.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/fps/NpcRoster.h"
#include "platform/kits/fps/NpcShooter.h"
#include "platform/kits/fps/NpcSight.h"
#include "platform/kits/fps/NpcSpawnPoint.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"

namespace cb {

const bool NpcBrain::registered_ = registerClass<NpcBrain>("NpcBrain", [](auto& c) {
    c.field("patrolPoints", &NpcBrain::patrolPoints_);
    c.field("walkSpeed", &NpcBrain::walkSpeed_);
    c.field("runSpeed", &NpcBrain::runSpeed_);
    c.field("sightRange", &NpcBrain::sightRange_);
    c.field("attackRange", &NpcBrain::attackRange_);
    c.field("behindRange", &NpcBrain::behindRange_);
    c.field("eyeHeight", &NpcBrain::eyeHeight_);
    c.field("turnSpeed", &NpcBrain::turnSpeed_);
    c.field("thinkInterval", &NpcBrain::thinkInterval_);
    c.field("factionNumber", &NpcBrain::factionNumber_);
    c.field("huntsPlayer", &NpcBrain::huntsPlayer_);
    c.field("ignoreFriendlyFire", &NpcBrain::ignoreFriendlyFire_);
    c.field("speedParameter", &NpcBrain::speedParameter_);
    c.field("voice", &NpcBrain::voice_);
    c.field("animator", &NpcBrain::animator_);
    c.field("agent", &NpcBrain::agent_);
    c.field("attack", &NpcBrain::attack_);
});

// ---- parts -----------------------------------------------------------------------------------

AudioSource* NpcBrain::voice() const { return voice_.get(); }
Animator* NpcBrain::animator() const { return animator_.get(); }
NavMeshAgent* NpcBrain::agent() const { return agent_.get(); }
NpcShooter* NpcBrain::attack() const { return attack_.get(); }
NpcSpawnPoint* NpcBrain::spawner() const { return spawner_.get(); }

Transform* NpcBrain::target() const {
    SceneObject* t = target_.get();
    return t ? &t->transform() : nullptr;
}

// huntingPlayer_ is worked out from the current player, so callers need not say whom they pass.
// Null is accepted and leaves no target.
void NpcBrain::setTarget(SceneObject* target) {
    target_ = Ref<SceneObject>(target);
    inRange_ = false;
    const FirstPersonPlayer* player = FirstPersonPlayer::current();
    huntingPlayer_ = target && player && &player->object() == target;
    sinceThought_ = thinkInterval_;  // act on it in the next tick
}

SceneObject* NpcBrain::playerObject() const {
    FirstPersonPlayer* player = FirstPersonPlayer::current();
    return player ? &player->object() : nullptr;
}

CapsuleCollider* NpcBrain::playerCapsule() const {
    FirstPersonPlayer* player = FirstPersonPlayer::current();
    FirstPersonWalker* walker = player ? player->walker() : nullptr;
    return walker ? walker->capsule() : nullptr;
}

void NpcBrain::markSpawned(NpcSpawnPoint& spawner) {
    spawned_ = true;
    spawner_ = Ref<NpcSpawnPoint>(&spawner);
}

// ---- life ------------------------------------------------------------------------------------

void NpcBrain::onCreated() {
    if (!voice_) voice_ = Ref<AudioSource>(getComponent<AudioSource>());
    if (!animator_) animator_ = Ref<Animator>(getComponent<Animator>());
    if (!agent_) agent_ = Ref<NavMeshAgent>(getComponent<NavMeshAgent>());
    if (!attack_) attack_ = Ref<NpcShooter>(getComponent<NpcShooter>());
    std::vector<Collider*> found;
    object().getComponentsInChildren<Collider>(found, true);
    colliders_.clear();
    for (Collider* c : found) colliders_.emplace_back(c);
}

void NpcBrain::onEnabled() {
    NpcRoster::of(engine()).add(*this);
    sinceThought_ = thinkInterval_;
}

void NpcBrain::onDisabled() {
    if (NpcRoster* roster = engine().service<NpcRoster>()) roster->remove(*this);
    inRange_ = false;
}

void NpcBrain::onDestroyed() {
    if (NpcRoster* roster = engine().service<NpcRoster>()) roster->remove(*this);
}

// ---- behaviour -------------------------------------------------------------------------------

Vec3 NpcBrain::eye() const { return transform().position() + Vec3::up() * eyeHeight_; }

// targetEyeHeight_ belongs to the present target and not to the NPC, so it has to be set before a
// sight check on a new one.
Vec3 NpcBrain::aimPoint(const SceneObject& target) const {
    return target.transform().position() + Vec3::up() * targetEyeHeight_;
}

bool NpcBrain::inSight(const SceneObject& target) {
    return NpcSight::clear(engine(), object(), eye(), target, aimPoint(target), sight_);
}

bool NpcBrain::targetGone(const SceneObject& target) const {
    if (!target.activeInHierarchy() || target.destroyPending()) return true;
    if (const FirstPersonPlayer* player = target.getComponent<FirstPersonPlayer>(); player && player->dead())
        return true;
    if (const NpcDamage* npc = target.getComponent<NpcDamage>(); npc && npc->dead()) return true;
    return false;
}

void NpcBrain::dropTarget() {
    target_.reset();
    targetBrain_.reset();
    huntingPlayer_ = false;
    inRange_ = false;
    if (NavMeshAgent* a = agent()) a->setIsStopped(false);
}

void NpcBrain::onTick() {
    NavMeshAgent* a = agent();
    if (!a) {
        if (!warned_) Log::warning("NpcBrain ", object().path(), ": no NavMeshAgent; the NPC does nothing");
        warned_ = true;
        return;
    }
    warned_ = false;
    const float dt = engine().time().deltaTime();

    if (const FirstPersonPlayer* player = FirstPersonPlayer::current();
        player && player->object().activeInHierarchy()) {
        Vec3 toPlayer = player->transform().position() - transform().position();
        toPlayer.y = 0.0f;
        Vec3 facing = transform().forward();
        facing.y = 0.0f;
        // Only the sign of the dot product matters, so neither vector is normalised. Facing (0, 0,
        // 1) with the player at an offset of (0, 0, -2) gives -2, which counts as behind if
        // behindRange_ is at least 2.
        playerIsBehind_ = toPlayer.length() <= behindRange_ && dot(facing, toPlayer) < 0.0f;
    } else {
        playerIsBehind_ = false;
    }

    sinceThought_ += dt;
    if (sinceThought_ >= thinkInterval_) {
        // Reset before thinking, because setTarget() inside think() raises it again to ask for a
        // thought in the next tick. Going to zero instead of subtracting the interval means a long
        // frame brings one thought, not a run of them in the following ticks.
        sinceThought_ = 0.0f;
        think();
    }
    // The target is checked again on every tick, as it may die between two thoughts. Sight is not,
    // so the NPC goes on attacking until the next thought finds the view blocked.
    if (inRange_) {
        if (SceneObject* t = target_.get(); t && !targetGone(*t)) {
            faceTowards(t->transform().position(), dt);
            if (NpcShooter* shooter = attack()) shooter->attack(*t, eye(), aimPoint(*t));
        }
    }
    if (Animator* anim = animator(); anim && !speedParameter_.empty())
        anim->setFloat(speedParameter_, a->velocity().length());
}

void NpcBrain::think() {
    if (SceneObject* t = target_.get(); t == nullptr || targetGone(*t)) dropTarget();
    if (!target_ && huntsPlayer_) {
        if (FirstPersonPlayer* player = FirstPersonPlayer::current();
            player && !player->dead() && player->object().activeInHierarchy() &&
            distance(eye(), player->transform().position()) <= sightRange_) {
            const FirstPersonWalker* walker = player->walker();
            const float eyeHeight = walker ? 0.25f * walker->capsuleHeight() : 0.5f;
            const float before = targetEyeHeight_;
            // inSight() aims through this member, so the player's height is put in for the trial
            // and taken back if the view is blocked. A capsule 1.8 m high gives 0.45 m above the
            // player's position.
            targetEyeHeight_ = eyeHeight;
            if (inSight(player->object())) {
                setTarget(&player->object());
                targetBrain_.reset();
            } else {
                targetEyeHeight_ = before;
            }
        }
    }
    if (SceneObject* t = target_.get()) hunt(*t);
    else patrol();
}

// Being near is not enough: without a shooter or a clear view the NPC keeps running to the
// target's current position, even when it cannot see it. For an attackRange_ of 3 the stopping
// distance is 1.5, and from 4 upwards it is 2, so the agent halts inside its range.
void NpcBrain::hunt(SceneObject& target) {
    NavMeshAgent* a = agent();
    const float range = distance(transform().position(), target.transform().position());
    if (range <= attackRange_ && attack() && inSight(target)) {
        inRange_ = true;
        a->setIsStopped(true);
        return;
    }
    inRange_ = false;
    a->setIsStopped(false);
    a->setSpeed(runSpeed_);
    a->setStoppingDistance(attack() ? std::min(2.0f, attackRange_ * 0.5f) : 1.5f);
    a->setDestination(target.transform().position());
}

void NpcBrain::patrol() {
    NavMeshAgent* a = agent();
    inRange_ = false;
    a->setIsStopped(false);
    if (patrolPoints_.empty()) {
        if (a->hasDestination()) a->resetPath();
        return;
    }
    const int count = static_cast<int>(patrolPoints_.size());
    patrolIndex_ = std::clamp(patrolIndex_, 0, count - 1);
    SceneObject* point = patrolPoints_[static_cast<std::size_t>(patrolIndex_)].get();
    // The destination has to be this point before the distance counts, or a short path left over
    // from a hunt would pass for an arrival. The limit of 0.5 is wider than the stopping distance
    // of 0.2, so arrival is seen before the agent halts. After the last of three points the index
    // goes from 2 to 0.
    if (point && a->hasDestination() && distance(a->destination(), point->transform().position()) < 0.01f &&
        a->remainingDistance() <= 0.5f) {
        patrolIndex_ = (patrolIndex_ + 1) % count;
        point = patrolPoints_[static_cast<std::size_t>(patrolIndex_)].get();
    }
    // One empty entry is passed per thought, so a list of nothing but empty entries cannot loop
    // for ever; the agent keeps its old destination meanwhile.
    if (!point) {
        Log::warning("NpcBrain ", object().path(), ": patrolPoints[", patrolIndex_, "] names no object; skipped");
        patrolIndex_ = (patrolIndex_ + 1) % count;
        return;
    }
    a->setSpeed(walkSpeed_);
    a->setStoppingDistance(0.2f);
    a->setDestination(point->transform().position());
}

void NpcBrain::faceTowards(Vec3 point, float dt) {
    Vec3 to = point - transform().position();
    to.y = 0.0f;
    // Directly above or below there is no heading to turn to, and a zero vector cannot be
    // normalised.
    if (to.lengthSquared() < 1e-6f) return;
    const float wanted = Quat::lookRotation(to.normalized()).eulerAngles().y;
    const Vec3 euler = transform().eulerAngles();
    // With a turnSpeed_ of 180 and a tick of 0.02 s the limit is 3.6 degrees, so a difference of
    // 50 is closed in 14 ticks.
    const float turn = std::clamp(deltaAngle(euler.y, wanted), -turnSpeed_ * dt, turnSpeed_ * dt);
    transform().setEulerAngles({euler.x, euler.y + turn, euler.z});
}

}  // namespace cb
