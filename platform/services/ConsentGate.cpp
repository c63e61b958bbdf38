#include "platform/services/ConsentGate.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"

namespace cb {

// "Not 0" rather than "exactly 1": a store edited or damaged to another value would otherwise show
// the splash as agreed while the gate sent nothing, and that player would never be asked.
bool ConsentGate::agreed(Engine& engine) { return engine.prefs().getInt("agree", 0) != 0; }

void ConsentGate::logEvent(Engine& engine, std::string_view name) {
    if (!agreed(engine)) {
        Log::debug("analytics: event ", name, " dropped, no consent yet");
        return;
    }
    if (Analytics* analytics = engine.service<Analytics>()) analytics->logEvent(name);
}

void ConsentGate::requestInterstitial(Engine& engine) {
    if (!agreed(engine)) {
        Log::debug("adverts: interstitial dropped, no consent yet");
        return;
    }
    if (Adverts* adverts = engine.service<Adverts>()) adverts->requestInterstitial();
}

}  // namespace cb
