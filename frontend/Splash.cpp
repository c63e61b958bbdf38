/*
 * Two paths lead to the same ending: a stored agreement goes straight from start-up to showSplash,
 * while a first run waits until Agree stores it and calls showSplash itself. That method swaps the
 * two panels and starts the timed load, whose handle is kept in async.
 */
#include "frontend/Splash.h"

#include "frontend/WebLink.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/ConsentGate.h"

namespace cb {

namespace {
const bool registered = registerClass<Splash>("Splash", [](auto& c) {
    c.field("Privacy", &Splash::Privacy)
        .field("splashe", &Splash::splashe)
        .field("PrivacyPolicyURL", &Splash::PrivacyPolicyURL)
        .field("MoreAppsURL", &Splash::MoreAppsURL);
    c.op("Agree", &Splash::Agree).op("Pivacy_policy", &Splash::Pivacy_policy).op("More_Apps", &Splash::More_Apps);
});

constexpr int kNextScene = 1;
constexpr float kSplashSeconds = 7.0f;
}  // namespace

void Splash::onStarted() {
    if (ConsentGate::agreed(engine())) {
        showSplash();
        return;
    }
    setActive(Privacy, "Privacy", true);
    setActive(splashe, "splashe", false);
}

void Splash::Agree() {
    // Stored before the splash starts, so the next start-up finds the agreement and skips the
    // panel.
    engine().prefs().setInt("agree", 1);
    showSplash();
}

void Splash::Pivacy_policy() { WebLink::open(engine(), PrivacyPolicyURL); }

void Splash::More_Apps() { WebLink::open(engine(), MoreAppsURL); }

void Splash::showSplash() {
    setActive(Privacy, "Privacy", false);
    setActive(splashe, "splashe", true);
    startRoutine(CR_LoadScene(kNextScene, kSplashSeconds));
}

Routine Splash::CR_LoadScene(int _sceneIndex, float duration) {
    co_await waitSeconds(duration);
    // Loading begins only once the wait is over, so the picture stays up for the duration plus the
    // load time.
    async = engine().scenes().loadSceneAsync(_sceneIndex);
    async->allowSceneActivation = true;
    // Ends with the scene: the load replaces it, and this component with it.
    for (auto load = async; !load->isDone;) co_await nextFrame();
}

void Splash::setActive(const Ref<SceneObject>& object, const char* field, bool active) {
    if (SceneObject* o = object.get()) o->setActive(active);
    else Log::warning(this->object().path(), ": Splash.", field, " is not set");
}

}  // namespace cb
