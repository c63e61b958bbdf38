/*
 * Takes hits off an NPC and turns it into a corpse when its hit points run out. A hit goes either
 * to the game's rules or to the plain rule, which may retarget the brain, subtracts the damage,
 * records the hit and picks one of two deaths. Both deaths pass the once-only gate in beginDeath
 * and share finishDeath; only the ragdoll goes on to loosenAndPush. That last step reads what
 * recordHit stored, so a hit must be recorded before ragdollDie is called.
 */
#include "platform/kits/fps/NpcDamage.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/CorpseCleaner.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/fps/GunPickup.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/kits/fps/NpcRoster.h"
#include "platform/kits/fps/NpcShooter.h"
#include "platform/kits/fps/NpcSpawnPoint.h"
#include "platform/kits/fps/SoundAtPoint.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

const bool NpcDamage::registered_ = registerClass<NpcDamage>("NpcDamage", [](auto& c) {
    c.field("AIComponent", &NpcDamage::brain_);
    c.field("RemoveBodyComponent", &NpcDamage::bodyRemoval_);
    c.field("hitPoints", &NpcDamage::hitPoints_);
    c.field("attackForce", &NpcDamage::attackForce_);
    c.field("gunItem", &NpcDamage::gunItem_);
    c.field("gunObj", &NpcDamage::gunObj_);
    c.field("gunItemRotation", &NpcDamage::gunItemRotation_);
    c.field("dieSound", &NpcDamage::dieSound_);
    c.field("removeBody", &NpcDamage::removeBody_);
    c.field("bodyStayTime", &NpcDamage::bodyStayTime_);
    c.field("gunStayTime", &NpcDamage::gunStayTime_);
    c.field("sloMoDeathChance", &NpcDamage::sloMoDeathChance_);
    c.field("sloMoBackstab", &NpcDamage::sloMoBackstab_);
    c.field("sloMoDeathTime", &NpcDamage::sloMoDeathTime_);
    c.field("sloMoBackstabTime", &NpcDamage::sloMoBackstabTime_);
    c.field("MyPolice", &NpcDamage::myPolice_);
    c.field("DeathObjPrefab", &NpcDamage::deathObjPrefab_);
    c.field("deathTrigger", &NpcDamage::deathTrigger_);
    // The op sends a hit whose damage equals the hit points left, so 40 left means 40 damage and
    // exactly 0 under the plain rule. It passes through the game's rules like any other hit.
    c.op("kill", &NpcDamage::killOp);
});

NpcBrain* NpcDamage::brain() const { return brain_.get(); }
CorpseCleaner* NpcDamage::bodyRemoval() const { return bodyRemoval_.get(); }

void NpcDamage::onEnabled() {
    if (!bodyRemoval_) bodyRemoval_ = Ref<CorpseCleaner>(getComponent<CorpseCleaner>());
    sloMoDeathChance_ = std::clamp(sloMoDeathChance_, 0.0f, 1.0f);
    // The lookup above has to come first, so that a cleaner found on the object is also held back
    // until finishDeath.
    if (CorpseCleaner* cleaner = bodyRemoval_.get(); cleaner && removeBody_) cleaner->setEnabled(false);
    if (!brain_) brain_ = Ref<NpcBrain>(getComponent<NpcBrain>());
    initialHitPoints_ = hitPoints_;
    std::vector<Rigidbody*> found;
    object().getComponentsInChildren<Rigidbody>(found, true);
    bodies_.clear();
    for (Rigidbody* b : found) bodies_.emplace_back(b);
    // A ragdoll already running keeps its bodies loose when the component is enabled again. The
    // threshold of two bodies matches the choice of death in applyPlainRule.
    if (bodies_.size() > 1 && !ragdollActive_)
        for (Rigidbody* b : found) b->setKinematic(true);
}

// ---- hits ------------------------------------------------------------------------------------

void NpcDamage::applyDamage(const DamageHit& hit) {
    if (const auto& rules = FirstPersonHooks::of(engine()).npcDamageRules) rules(*this, hit);
    else applyPlainRule(hit);
}

void NpcDamage::recordHit(const DamageHit& hit) {
    attackerPos2_ = hit.attackerPos;
    attackDir2_ = hit.attackDir;
    explosionCheck_ = hit.isExplosion;
}

void NpcDamage::applyPlainRule(const DamageHit& hit) {
    if (hitPoints_ <= 0.0f) return;
    NpcBrain* ai = brain();
    // Once the damaged flag is set, later hits no longer change the target here. This runs before
    // the damage comes off, so a first hit that kills still sets the target.
    if (ai && !ai->damaged() && !ai->huntingPlayer() && hit.attacker && !hit.isExplosion) {
        if (hit.isPlayer) {
            if (!ai->ignoreFriendlyFire()) {
                ai->setTarget(ai->playerObject());
                ai->setTargetBrain(nullptr);
                ai->setPlayerAttacked(true);
                ai->setDamaged(true);
            }
        } else if (NpcBrain* other = hit.attacker->owner().getComponent<NpcBrain>();
                   other && other->factionNumber() != ai->factionNumber()) {
            ai->setTarget(&other->object());
            ai->setTargetBrain(other);
            ai->setTargetEyeHeight(other->eyeHeight());
            ai->setDamaged(true);
        }
    }
    hitPoints_ -= hit.damage;
    recordHit(hit);
    if (ai) ai->setAttackedTime(engine().time().time());
    if (hitPoints_ > 0.0f) return;
    // 10 hit points less 35 damage gives -25, stored as 0. The early return at the top then keeps
    // further hits from reporting the kill again.
    hitPoints_ = 0.0f;
    // The hook runs before the death below, so it can still read the NPC before beginDeath takes
    // its brain off the roster.
    reportKill();
    if (bodies_.size() > 1) {
        if (!ragdollActive_) ragdollDie(hit.hitBody, hit.bodyForce);
    } else {
        die();
    }
}

void NpcDamage::reportKill() {
    if (const auto& hook = FirstPersonHooks::of(engine()).npcKilled) hook(*this);
}

// ---- deaths ----------------------------------------------------------------------------------

bool NpcDamage::beginDeath() {
    // The flag is set before the sound, roster and spawner steps, so a death call made from within
    // any of them returns at once.
    if (deathPlayed_) return false;
    deathPlayed_ = true;
    SoundAtPoint::Settings sound;  // volume 1, blend 1, pitch 1, distances 1..500
    SoundAtPoint::play(engine(), dieSound_, transform().position(), sound);
    NpcBrain* ai = brain();
    if (!ai) return true;
    NpcRoster::of(engine()).remove(*ai);
    if (NpcSpawnPoint* spawner = ai->spawner(); spawner && ai->spawned()) spawner->unregisterSpawn(*ai);
    return true;
}

void NpcDamage::finishDeath() {
    NpcBrain* ai = brain();
    if (ai) {
        if (NpcShooter* shooter = ai->attack()) {
            shooter->hideMuzzleFlash();
            shooter->setEnabled(false);
        }
        ai->stopAllRoutines();
        if (NavMeshAgent* agent = ai->agent()) agent->setEnabled(false);
        ai->setEnabled(false);
    }
    // Comes before loosenAndPush, so the gun is placed from the pose of the hand before the push
    // acts on the bodies.
    dropGun();
    if (CorpseCleaner* cleaner = bodyRemoval_.get(); cleaner && removeBody_) {
        cleaner->setEnabled(true);
        cleaner->setStayTime(bodyStayTime_);
    }
}

void NpcDamage::ragdollDie(Rigidbody* hitBody, float /*bodyForce*/) {
    if (!beginDeath()) return;
    NpcBrain* ai = brain();
    // The animator stops before the bodies are loosened, or it would keep posing the skeleton
    // against the physics. The object's own animator is looked up only when there is no brain.
    if (Animator* anim = ai ? ai->animator() : getComponent<Animator>()) anim->setEnabled(false);
    ragdollActive_ = true;
    finishDeath();
    loosenAndPush(hitBody);
}

void NpcDamage::die() {
    if (!beginDeath()) return;
    NpcBrain* ai = brain();
    if (Animator* anim = ai ? ai->animator() : getComponent<Animator>(); anim && !deathTrigger_.empty())
        anim->setTrigger(deathTrigger_);
    finishDeath();
}

void NpcDamage::loosenAndPush(Rigidbody* hitBody) {
    // Impulses do not move kinematic bodies, so all of them are loosened before any push.
    for (const Ref<Rigidbody>& ref : bodies_)
        if (Rigidbody* b = ref.get()) b->setKinematic(false);

    FirstPersonPlayer* player = FirstPersonPlayer::current();
    FirstPersonWalker* walker = player && player->object().activeInHierarchy() ? player->walker() : nullptr;
    // Stops the fallen body from blocking or shoving the player. Pairs are set up only where both
    // the capsule and the NPC's collider have a world id.
    if (NpcBrain* ai = brain(); ai && walker && walker->capsule() && !walker->capsule()->worldId().isNull()) {
        for (const Ref<Collider>& ref : ai->colliders())
            if (Collider* c = ref.get(); c && !c->worldId().isNull()) walker->ignoreCollisionWith(*c);
    }

    if (explosionCheck_) {
        // Lowering the origin by 2.5 tilts the push upwards: a blast 3 m away at the NPC's own
        // height gives an offset of 3 across and 2.5 up, so a direction of about 0.77 and 0.64.
        // The bodies share this direction, but each draws its own strength.
        const Vec3 from = attackerPos2_ - Vec3::up() * 2.5f;
        const Vec3 out = (transform().position() - from).normalized();
        for (const Ref<Rigidbody>& ref : bodies_)
            if (Rigidbody* b = ref.get()) b->addImpulse(out * engine().random().range(2.5f, 4.5f));
    } else if (hitBody) {
        // With a direction of length 1, as NpcShooter sends, the impulse equals attackForce_, 2.75
        // by default. Without a hit body the ragdoll just collapses.
        hitBody->addImpulse(attackDir2_ * attackForce_);
    }
}

void NpcDamage::dropGun() {
    SceneObject* held = gunObj_.get();
    if (!held || !gunItem_) return;
    const ContentLibrary* library = engine().service<ContentLibrary>();
    // Checked before the held gun is hidden, so a missing template leaves the gun in the hand.
    if (!library || !library->hasTemplate(gunItem_.name)) {
        Log::warning("NpcDamage ", object().path(), ": cannot drop gun template '", gunItem_.name, "'");
        return;
    }
    const Vec3 position = held->transform().position() + transform().forward() * 0.45f;
    // Multiplying on the right turns the gun about its own axes, whichever way the hand was
    // holding it.
    const Quat rotation = held->transform().rotation() * Quat::euler(gunItemRotation_);
    held->setActive(false);
    SceneObject* gun = library->spawn(engine(), gunItem_.name, nullptr, position, rotation);
    if (!gun) return;
    gunInst_ = Ref<SceneObject>(gun);
    if (NpcBrain* ai = brain()) {
        // The new gun appears close to the body, and overlapping colliders would push each other
        // apart. Only the first collider found on the gun is exempted.
        if (Collider* gunCollider = gun->getComponentInChildren<Collider>();
            gunCollider && !gunCollider->worldId().isNull()) {
            PhysicsSystem& physics = PhysicsSystem::of(engine());
            for (const Ref<Collider>& ref : ai->colliders())
                if (Collider* c = ref.get(); c && !c->worldId().isNull()) physics.ignoreCollision(*c, *gunCollider);
        }
    }
    // The default of -1 starts no timer here.
    if (gunStayTime_ > 0.0f)
        if (GunPickup* pickup = gun->getComponentInChildren<GunPickup>()) pickup->startDestroyTimer(gunStayTime_);
}

}  // namespace cb
