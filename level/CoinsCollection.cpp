/*
 * Handles a coin pickup in two stages. onTriggerEnter does everything due at contact, from effects
 * and payment to the icon, and schedules COinPngAnim before it switches its own object off.
 * COinPngAnim then has the director refresh its coins and hides the icon.
 */
#include "level/CoinsCollection.h"

#include "level/SceneDirector.h"
#include "mission/MissionRules.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace cb {

namespace {

constexpr double kIconSeconds = 1.0;

const bool registered = registerClass<CoinsCollection>("CoinsCollection", [](auto& c) {
    c.field("Particles", &CoinsCollection::Particles)
        .field("Particle1", &CoinsCollection::Particle1)
        .field("coincollect", &CoinsCollection::coincollect)
        .field("CoinPNG", &CoinsCollection::CoinPNG);
    c.op("COinPngAnim", &CoinsCollection::COinPngAnim);
});

}  // namespace

// Hides the icon whatever state the scene gave it, so that it first appears with a pickup.
void CoinsCollection::onStarted() { mission::setActive(*this, &CoinsCollection::CoinPNG, false); }

void CoinsCollection::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("CarCoin") && !other.object().compareTag("Player")) return;
    // Without a content library only the effects are lost; the payment and the rest still follow.
    // An effect left empty is passed over.
    if (const ContentLibrary* library = engine().service<ContentLibrary>()) {
        for (const TemplateRef* effect : {&Particles, &Particle1})
            if (*effect)
                library->spawn(engine(), effect->name, nullptr, transform().position(), transform().rotation());
    }
    mission::payCoins(engine().prefs(), kCoinValue);
    mission::setActive(*this, &CoinsCollection::CoinPNG, true);
    // A delayed call, so that it still runs once the coin's object is inactive.
    invoke(kIconSeconds, [this] { COinPngAnim(); });
    if (AudioSource* source = getComponent<AudioSource>()) source->playOneShot(coincollect);
    else Log::warning(object().path(), ": CoinsCollection has no AudioSource for its sound; step skipped");
    // Comes last; an inactive coin is not there to be entered and paid for again.
    object().setActive(false);
}

void CoinsCollection::COinPngAnim() {
    // The icon is hidden below even if no director is found.
    if (auto* director = level::director<My_Game_Manager1>(*this, "UpdateCoins")) director->UpdateCoins();
    mission::setActive(*this, &CoinsCollection::CoinPNG, false);
}

}  // namespace cb
