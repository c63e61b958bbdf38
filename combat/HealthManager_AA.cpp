/*
 * Turns hits from several entry points into sounds, reactions, lost hit points and finally a
 * death. Physics collisions and the striking collider's own reports both pass through
 * collisionHit, where the Took guard admits one and holds off the rest until it is reset;
 * hitByObject then does the work. The OnHit overloads do not look at that guard, and those given a
 * damage number subtract it themselves. Deaths from hits go through dieInFight, which plays Die
 * and counts the kill. Hiding the bar, clearing the guard, removing the effect and putting the
 * character away are delayed calls made with invoke.
 */
#include "combat/HealthManager_AA.h"

#include "combat/FightingPed_AA.h"
#include "combat/damageGiver.h"
#include "mission/MissionDirector.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorUse.h"
#include "platform/audio/AudioPoint.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

namespace cb {

namespace {

using H = HealthManager_AA;
const bool registered = registerClass<H>("HealthManager_AA", [](auto& c) {
    c.field("HealthBar", &H::HealthBar)
        .field("EnemyTag", &H::EnemyTag)
        .field("HP", &H::HP)
        .field("hp", &H::hp)
        .field("clips", &H::clips)
        .field("gunhitclips", &H::gunhitclips)
        .field("Took", &H::Took);
    // The cast picks the overload without arguments out of the five named OnHit; without it the
    // member pointer would be ambiguous.
    c.op("OnHit", static_cast<void (H::*)()>(&H::OnHit))
        .op("Die", &H::Die)
        .op("off_enemyhealthbar", &H::off_enemyhealthbar)
        .op("offthis_obj", &H::offthis_obj)
        .op("ResetTook", &H::ResetTook)
        .op("Donee", &H::Donee)
        .op("Finish", &H::Finish);
    // The hit reaction and the death play on the character's own animator; a fighter's death
    // also says which.
    c.check([](const H& h, CheckContext& ctx) {
        const Animator* anim = h.getComponent<Animator>();
        if (!anim) return;
        std::vector<AnimatorUse> uses{{"Bodyhit", AnimationParameterType::Trigger},
                                      {"Dead", AnimationParameterType::Trigger}};
        // Die sets "type" only on characters with these two tags, so a player's animator is not
        // asked to have it.
        if (h.object().compareTag("Flesh") || h.object().compareTag("Enemy"))
            uses.push_back({"type", AnimationParameterType::Int});
        checkAnimatorTakes(*anim, uses, h.className(), "", ctx);
    });
});

// The damage giver of a striking object: on it, or on the nearest object above it.
damageGiver* giverOf(SceneObject& striker) {
    // The search starts at the striker itself, so a giver on a fist is found before one on the
    // body above it.
    for (SceneObject* o = &striker; o; o = o->parent())
        if (auto* giver = o->getComponent<damageGiver>()) return giver;
    return nullptr;
}

}  // namespace

void HealthManager_AA::onStarted() { hp = HP; }

void HealthManager_AA::playOne(const std::vector<ResourceRef>& from) {
    // An empty list has no valid index to draw, so it stays silent.
    if (from.empty()) return;
    const auto pick = static_cast<std::size_t>(engine().random().range(0, static_cast<int>(from.size())));
    // The clip plays at the main camera's position when there is one, and at the character's own
    // place otherwise.
    const Camera* listener = Camera::main(engine());
    AudioPoint::playClipAtPoint(engine(), from[pick],
                                listener ? listener->transform().position() : transform().position(), 1.0f);
}

void HealthManager_AA::showBar() {
    // The casts keep the fraction: 30 of 100 points gives 0.3, where integer division would give
    // 0. A maximum of 0 shows an empty bar instead of dividing by zero.
    if (Image* bar = HealthBar.get())
        bar->setFillAmount(HP != 0 ? static_cast<float>(hp) / static_cast<float>(HP) : 0.0f);
}

void HealthManager_AA::popUpBar() {
    Image* bar = HealthBar.get();
    // What gets switched is the object above the bar, so a bar without a parent neither shows nor
    // schedules a hide.
    SceneObject* holder = bar ? bar->object().parent() : nullptr;
    if (!holder) return;
    holder->setActive(true);
    invoke(kBarSeconds, [this] { off_enemyhealthbar(); });
}

void HealthManager_AA::onCollisionEnter(const Collision& collision) {
    if (!collision.object) return;
    const bool hasContact = collision.pointCount > 0;
    collisionHit(*collision.object, hasContact ? collision.points[0].point : Vec3{}, hasContact);
}

// One touch can arrive twice, from this character's onCollisionEnter and from the striker's
// damageGiver; Took makes the second return false. The giver records a strike as spent only on
// true. An empty EnemyTag turns collision hits off altogether.
bool HealthManager_AA::collisionHit(SceneObject& striker, Vec3 contact, bool hasContact) {
    if (Took || EnemyTag.empty() || !striker.compareTag(EnemyTag)) return false;
    Log::debug(object().path(), ": hit by ", striker.path());
    hitByObject(striker, hasContact ? &contact : nullptr, false);
    Took = true;
    invoke(kHitGuardSeconds, [this] { ResetTook(); });
    return true;
}

void HealthManager_AA::OnHit(const Collision& collision) {
    if (!collision.object) return;
    const bool hasContact = collision.pointCount > 0;
    const Vec3 contact = hasContact ? collision.points[0].point : Vec3{};
    hitByObject(*collision.object, hasContact ? &contact : nullptr, false);
}

void HealthManager_AA::OnHit(Collider& collider) { hitByObject(collider.object(), nullptr, true); }

void HealthManager_AA::hitByObject(SceneObject& striker, const Vec3* contact, bool fromCollider) {
    // The check comes before this hit's damage is taken off. With 100 points and a giver of 50,
    // the first two hits leave 50 and 0, and the third finds 0 and plays the death.
    if (hp <= 0) {
        dieInFight();
    } else {
        if (fromCollider)
            if (Animator* anim = getComponent<Animator>()) anim->setTrigger("Bodyhit");
        if (object().compareTag("Enemy")) {
            popUpBar();
            if (!fromCollider)
                if (SceneObject* back = object().findChild("Hittransform"))
                    transform().setPosition(back->transform().position());
        }
    }
    playOne(fromCollider ? clips : gunhitclips);
    // Without a giver the reaction and the sound have already played, but no effect appears and no
    // points are lost.
    damageGiver* giver = giverOf(striker);
    if (!giver) return;
    if (!fromCollider && giver->HitFx && contact) {
        if (const ContentLibrary* library = engine().service<ContentLibrary>()) {
            const Vec3 C = *contact;
            const Quat facing = Quat::lookRotation(cross(transform().right(), C), C);
            if (SceneObject* fx = library->spawn(engine(), giver->HitFx.name, nullptr, C, facing)) {
                // The delayed call keeps a handle, not the raw pointer, because the effect may be
                // gone before the call runs.
                Ref<SceneObject> effect(fx);
                invoke(kEffectSeconds, [this, effect] {
                    if (SceneObject* e = effect.get()) engine().destroy(*e);
                });
            }
        }
    }
    hp -= giver->DamageToGive;
    showBar();
}

void HealthManager_AA::OnHit() {
    hp = 0;
    dieInFight();
}

// Here the damage comes off before the check, so the hit that empties the character also kills it:
// 30 points less 30 gives 0 and the death plays at once, unlike in hitByObject.
void HealthManager_AA::OnHit(int dmg, const TemplateRef& fx, Vec3 pos, Quat rot) {
    playOne(clips);
    hp -= dmg;
    if (fx)
        if (const ContentLibrary* library = engine().service<ContentLibrary>())
            library->spawn(engine(), fx.name, nullptr, pos, rot);
    if (hp <= 0) dieInFight();
}

void HealthManager_AA::OnHit(int dmg) {
    playOne(clips);
    hp -= dmg;
    if (hp <= 0) dieInFight();
}

void HealthManager_AA::dieInFight() {
    Die();
    const bool fighter = object().compareTag("Flesh") || object().compareTag("Enemy");
    // Die runs again for each hit on a dead character, so this flag is what keeps the kill single.
    // It is set before the director is called, so killCounted() already answers true during that
    // call. A player's death is not counted.
    if (fighter && !killCounted_) {
        killCounted_ = true;
        MissionDirector::countKill(*this);
    }
}

void HealthManager_AA::Die() {
    Animator* anim = getComponent<Animator>();
    // The player leaves here, so it is never scheduled to be put away.
    if (object().compareTag("Player")) {
        if (anim) anim->setTrigger("Dead");
        playOne(gunhitclips);
        return;
    }
    // A fighter shows its health bar when tagged "Enemy", so it must be able to die like "Flesh".
    if (!object().compareTag("Flesh") && !object().compareTag("Enemy")) return;
    if (FightingPed_AA* fighter = getComponent<FightingPed_AA>()) fighter->dead = true;
    if (anim) {
        anim->setInteger("type", 2);
        anim->setTrigger("Dead");
    }
    playOne(gunhitclips);
    // Put away 4 s after the first death, whatever later hits do.
    if (!removalScheduled_) {
        removalScheduled_ = true;
        invoke(kRemoveSeconds, [this] { offthis_obj(); });
    }
}

void HealthManager_AA::off_enemyhealthbar() {
    Image* bar = HealthBar.get();
    if (SceneObject* holder = bar ? bar->object().parent() : nullptr) holder->setActive(false);
}

// The object is switched off, not destroyed.
void HealthManager_AA::offthis_obj() { object().setActive(false); }

void HealthManager_AA::ResetTook() { Took = false; }

}  // namespace cb
