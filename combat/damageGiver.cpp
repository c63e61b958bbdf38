#include "combat/damageGiver.h"

#include <algorithm>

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

// A handful of characters at most within one strike; kept so that a steady fight allocates nothing.
constexpr std::size_t kStruckReserve = 4;

}  // namespace

void damageGiver::onCreated() { struck_.reserve(kStruckReserve); }

bool damageGiver::struckThisStrike(const Component& health) {
    const Collider* own = getComponent<Collider>();
    const std::uint32_t strike = own ? own->timesLive() : 0;
    if (strike != strike_) {
        strike_ = strike;
        struck_.clear();
    }
    return std::find(struck_.begin(), struck_.end(), health.id()) != struck_.end();
}

void damageGiver::onTriggerEnter(Collider& other) {
    SceneObject& touched = other.object();
    if (touched.compareTag("Player")) {
        if (FirstPersonPlayer* player = onOrAbove<FirstPersonPlayer>(touched)) {
            if (!struckThisStrike(*player)) {
                remember(*player);
                player->applyDamage(kPlayerDamage, nullptr, false);
            }
        } else if (!warned_) {
            // A player without the kit's health cannot be hurt: the scene left it out.
            Log::warning(object().path(), ": damageGiver touched a player without the kit's health");
            warned_ = true;
        }
    }
    // A touch the character does not count (another tag, or within its guard) leaves the strike free
    // to hurt it later.
    if (HealthManager_AA* health = onOrAbove<HealthManager_AA>(touched))
        if (!struckThisStrike(*health) && health->collisionHit(object(), transform().position(), true))
            remember(*health);
}

void damageGiver::onCollisionEnter(const Collision& collision) {
    if (!collision.object) return;
    if (HealthManager_AA* health = onOrAbove<HealthManager_AA>(*collision.object)) {
        const bool hasContact = collision.pointCount > 0;
        if (!struckThisStrike(*health) &&
            health->collisionHit(object(), hasContact ? collision.points[0].point : transform().position(), true))
            remember(*health);
    }
}

}  // namespace cb
