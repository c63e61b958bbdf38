#include "combat/damageGiver.h"

#include "combat/HealthManager_AA.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace cb {

namespace {

using G = damageGiver;
const bool registered = registerClass<G>(
    "damageGiver", [](auto& c) { c.field("DamageToGive", &G::DamageToGive).field("HitFx", &G::HitFx); });

template <typename T> T* onOrAbove(SceneObject& from) {
    for (SceneObject* o = &from; o; o = o->parent())
        if (T* found = o->getComponent<T>()) return found;
    return nullptr;
}

}  // namespace

void damageGiver::onTriggerEnter(Collider& other) {
    SceneObject& touched = other.object();
    if (touched.compareTag("Player")) {
        if (FirstPersonPlayer* player = onOrAbove<FirstPersonPlayer>(touched))
            player->applyDamage(kPlayerDamage, nullptr, false);
        else Log::warning(object().path(), ": damageGiver touched a player without the kit's health");
    }
    if (HealthManager_AA* health = onOrAbove<HealthManager_AA>(touched))
        health->collisionHit(object(), transform().position(), true);
}

void damageGiver::onCollisionEnter(const Collision& collision) {
    if (!collision.object) return;
    if (HealthManager_AA* health = onOrAbove<HealthManager_AA>(*collision.object)) {
        const bool hasContact = collision.pointCount > 0;
        health->collisionHit(object(), hasContact ? collision.points[0].point : transform().position(), true);
    }
}

}  // namespace cb
