/*
 * Carries an armed character from its first wound to a body left to physics. Hits enter through
 * ApplyDamage, which leaves the arithmetic to the shared rules and, once the hit points are gone,
 * chooses between RagDollDie and Die by the number of bodies found. RagDollDie only shuts the
 * character down and raises ragdollActive; onTick sees that flag, releases the bodies and drops
 * the gun, while ApplyForce delivers the push after its delay. ragdollState records that the
 * bodies are being held kinematic. onEnabled has to come first, since it finds the brain and
 * gathers the bodies.
 */
#include "combat/AICharacterDamage.h"

#include <algorithm>

#include "combat/DamageRules.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/character/CharacterController.h"
#include "platform/kits/fps/CorpseCleaner.h"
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

namespace {

using A = AICharacterDamage;
// The constant exists so that its initialiser runs the registration. The quoted names are separate
// from the members: renaming a member must leave its string alone, or whatever looks the field up
// by name loses it.
const bool registered = registerClass<A>("AICharacterDamage", [](auto& c) {
    c.field("onDie", &A::onDie)
        .field("AIComponent", &A::AIComponent)
        .field("RemoveBodyComponent", &A::RemoveBodyComponent)
        .field("hitPoints", &A::hitPoints)
        .field("initialHitPoints", &A::initialHitPoints)
        .field("attackForce", &A::attackForce)
        .field("gunItem", &A::gunItem)
        .field("gunObj", &A::gunObj)
        .field("gunInst", &A::gunInst)
        .field("gunItemRotation", &A::gunItemRotation)
        .field("bodies", &A::bodies)
        .field("ragdollActive", &A::ragdollActive)
        .field("ragdollState", &A::ragdollState)
        .field("dieSound", &A::dieSound)
        .field("removeBody", &A::removeBody)
        .field("bodyStayTime", &A::bodyStayTime)
        .field("gunStayTime", &A::gunStayTime)
        .field("sloMoDeathChance", &A::sloMoDeathChance)
        .field("sloMoBackstab", &A::sloMoBackstab)
        .field("sloMoDeathTime", &A::sloMoDeathTime)
        .field("sloMoBackstabTime", &A::sloMoBackstabTime)
        .field("attackerPos2", &A::attackerPos2)
        .field("attackDir2", &A::attackDir2)
        .field("explosionCheck", &A::explosionCheck);
    c.op("Die", &A::Die);
});

// Walks the tree depth first. The top object's own body is left out, because only the parts below
// it make up the ragdoll; the recursive calls pass false so that every deeper object counts.
void gatherBodies(SceneObject& o, std::vector<Ref<Rigidbody>>& out, bool self) {
    if (!self)
        if (Rigidbody* body = o.getComponent<Rigidbody>()) out.emplace_back(body);
    for (SceneObject* child : o.children()) gatherBodies(*child, out, false);
}

}  // namespace

void AICharacterDamage::onEnabled() {
    myTransform = &object();
    RemoveBodyComponent = getComponent<CorpseCleaner>();
    sloMoDeathChance = std::clamp(sloMoDeathChance, 0.0f, 1.0f);
    // The cleaner is held back while the character lives; RagDollDie switches it on again.
    if (removeBody)
        if (CorpseCleaner* removal = RemoveBodyComponent.get()) removal->setEnabled(false);
    if (!AIComponent) AIComponent = getComponent<NpcBrain>();
    // Whatever hitPoints holds now becomes the full measure for the damage rules, so a value set
    // on initialHitPoints beforehand is overwritten.
    initialHitPoints = hitPoints;
    // Emptied first, so enabling the component again does not list each body twice.
    bodies.clear();
    gatherBodies(object(), bodies, true);
}

void AICharacterDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                                    bool isExplosion, Rigidbody* hitBody, float bodyForce) {
    NpcBrain* brain = AIComponent.get();
    DamageHit hit{damage, attackDir, attackerPos, attacker, isPlayer, isExplosion, hitBody, bodyForce};
    // A false answer means the character was already dead. Leaving here is what keeps onDie, the
    // death sound and the ragdoll from happening again when a corpse is shot.
    if (!combat::applyHit(engine(), hitPoints, initialHitPoints, brain, hit, {sloMoBackstab, sloMoBackstabTime}))
        return;
    // Kept in members because ApplyForce reads them after this call has returned. Later hits on
    // the corpse never get this far, so the push keeps the direction of the killing hit.
    attackerPos2 = attackerPos;
    attackDir2 = attackDir;
    explosionCheck = isExplosion;
    if (hitPoints > 0) return;
    onDie.invoke();
    if (AudioSource* voice = brain ? brain->voice() : nullptr) voice->stop();
    // The draw stands before isPlayer, so each death uses up one random number whoever the killer
    // was, and the seeded sequence does not depend on it. With a chance of 0.3, a draw of 0.25
    // slows time and 0.5 does not.
    if (sloMoDeathChance >= static_cast<float>(engine().random().value()) && isPlayer)
        combat::slowMotion(engine(), brain, sloMoDeathTime);
    if (bodies.size() > 1) {
        if (!ragdollActive) RagDollDie(hitBody, bodyForce);
    } else {
        Die();
    }
}

void AICharacterDamage::RagDollDie(Rigidbody* hitBody, float bodyForce) {
    if (dieSound) SoundAtPoint::play(engine(), dieSound, transform().position(), SoundAtPoint::Settings{});
    NpcBrain* brain = AIComponent.get();
    if (brain) {
        NpcRoster::of(engine()).remove(*brain);
        if (brain->spawned())
            if (NpcSpawnPoint* spawner = brain->spawner()) spawner->unregisterSpawn(*brain);
        if (Animator* anim = brain->animator()) anim->setEnabled(false);
    }
    // From here onTick takes over; the bodies stay kinematic until it runs.
    ragdollActive = true;
    if (brain) {
        if (NpcShooter* gun = brain->attack()) {
            gun->hideMuzzleFlash();
            gun->setEnabled(false);
        }
        brain->stopAllRoutines();
        if (NavMeshAgent* agent = brain->agent()) agent->setEnabled(false);
        brain->setEnabled(false);
    }
    // Started on this component, so stopping the brain's routines does not cancel it. The struck
    // body goes in as a Ref because it may be gone when the wait ends; ApplyForce then skips the
    // push.
    startRoutine(ApplyForce(Ref<Rigidbody>(hitBody), bodyForce));
    if (CorpseCleaner* removal = RemoveBodyComponent.get(); removal && removeBody) {
        removal->setEnabled(true);
        removal->setStayTime(bodyStayTime);
    }
}

Routine AICharacterDamage::ApplyForce(Ref<Rigidbody> body, float /*force*/) {
    co_await waitSeconds(kPushDelay);
    if (explosionCheck) {
        // The blast is taken to come from 2.5 below its real position, which tilts the push
        // upward. For a blast 2 to the side at the same height the direction is (2, 2.5)
        // normalised, about 0.62 outward and 0.78 up. All bodies share it, but each draws its own
        // strength.
        const Vec3 from = attackerPos2 - Vec3::up() * 2.5f;
        const Vec3 out = (transform().position() - from).normalized();
        for (const Ref<Rigidbody>& ref : bodies)
            if (Rigidbody* b = ref.get()) b->addImpulse(out * engine().random().range(2.5f, 4.5f));
    } else if (Rigidbody* b = body.get()) {
        b->addImpulse(attackDir2 * attackForce);
    }
}

void AICharacterDamage::onTick() {
    if (bodies.size() < 2) return;
    // Both flags down means alive and not yet set up. A gun left from an earlier fall is destroyed
    // here, so the one in hand is not doubled.
    if (!ragdollActive && !ragdollState) {
        for (const Ref<Rigidbody>& ref : bodies)
            if (Rigidbody* b = ref.get()) b->setKinematic(true);
        if (SceneObject* gun = gunObj.get()) gun->setActive(true);
        if (SceneObject* dropped = gunInst.get()) engine().destroy(*dropped);
        ragdollState = true;
    } else if (ragdollActive && ragdollState) {
        NpcBrain* brain = AIComponent.get();
        if (Animator* anim = brain ? brain->animator() : nullptr) anim->setEnabled(false);
        FirstPersonPlayer* player = FirstPersonPlayer::current();
        FirstPersonWalker* walker = player && player->object().activeInHierarchy() ? player->walker() : nullptr;
        // Collisions with the player are switched off before the bodies are released below, so a
        // falling corpse does not shove or block the player. Pairs without a shape in the physics
        // world are passed over.
        if (brain && walker && walker->capsule())
            for (const Ref<Collider>& ref : brain->colliders())
                if (Collider* c = ref.get(); c && !c->worldId().isNull() && !walker->capsule()->worldId().isNull())
                    walker->ignoreCollisionWith(*c);
        for (const Ref<Rigidbody>& ref : bodies)
            if (Rigidbody* b = ref.get()) b->setKinematic(false);
        dropGun();
        ragdollState = false;
    }
}

void AICharacterDamage::dropGun() {
    SceneObject* held = gunObj.get();
    if (!held) return;
    // Hidden before the template is checked, so the gun leaves the hand even when nothing can be
    // dropped in its place. An empty gunItem is accepted silently; only a named one that cannot be
    // spawned is logged.
    held->setActive(false);
    const ContentLibrary* library = engine().service<ContentLibrary>();
    if (!gunItem || !library || !library->hasTemplate(gunItem.name)) {
        if (gunItem) Log::warning(object().path(), ": AICharacterDamage cannot drop gun template '", gunItem.name, "'");
        return;
    }
    SceneObject* gun =
        library->spawn(engine(), gunItem.name, nullptr, held->transform().position(), held->transform().rotation());
    if (!gun) return;
    gunInst = gun;
    if (NpcBrain* brain = AIComponent.get())
        if (Collider* gunCollider = gun->getComponentInChildren<Collider>();
            gunCollider && !gunCollider->worldId().isNull()) {
            // The new gun appears where the hand is, overlapping the character's colliders;
            // without this the solver would fling them apart.
            PhysicsSystem& physics = PhysicsSystem::of(engine());
            for (const Ref<Collider>& ref : brain->colliders())
                if (Collider* c = ref.get(); c && !c->worldId().isNull()) physics.ignoreCollision(*c, *gunCollider);
        }
    // The turn is multiplied on the right, so it is about the gun's own axes, while the shift that
    // follows is along the character's forward direction.
    gun->transform().setRotation(gun->transform().rotation() * Quat::euler(gunItemRotation));
    gun->transform().setPosition(gun->transform().position() + transform().forward() * kGunForward);
    // The default of -1 starts no timer here.
    if (gunStayTime > 0)
        if (GunPickup* pickup = gun->getComponentInChildren<GunPickup>()) pickup->startDestroyTimer(gunStayTime);
}

void AICharacterDamage::Die() {
    // The dying character goes limp: its own controller, not whichever one was created last.
    for (SceneObject* o = &object(); o; o = o->parent())
        if (CharacterController* controller = o->getComponent<CharacterController>()) {
            controller->setRagdoll(true);
            return;
        }
    if (CharacterController* shared = CharacterController::shared()) shared->setRagdoll(true);
    else Log::warning(object().path(), ": AICharacterDamage found no character controller to go limp");
}

// Copies a pose between two trees, pairing children by name; a child without a namesake keeps its
// local pose, and its subtree is not visited. The parent is set before its children, because
// moving it afterwards would carry them along.
void AICharacterDamage::CopyTransformsRecurse(const SceneObject& src, SceneObject& dst) {
    dst.transform().setPosition(src.transform().position());
    dst.transform().setRotation(src.transform().rotation());
    for (SceneObject* child : dst.children())
        if (const SceneObject* twin = src.findChild(child->name())) CopyTransformsRecurse(*twin, *child);
}

}  // namespace cb
