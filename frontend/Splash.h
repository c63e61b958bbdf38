#pragma once
// The start-up scene: the consent panel on the very first run, then the splash picture for 7 s,
// then the scene at build index 1 (the main menu).
//
// - Start-up: "agree" (absent: 0) not 0 (`ConsentGate::agreed`, so that the splash and the gate
//   never disagree) hides `Privacy`, shows `splashe` and starts the load; 0 shows `Privacy`,
//   hides `splashe` and waits for the agree button.
// - `Agree` writes "agree" = 1 and does what a later run does at start-up. Opening the privacy
//   page is not agreeing.
// - The wait counts game time. A missing panel or picture is logged and skipped.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"

namespace cb {

class Splash : public Component {
public:
    Ref<SceneObject> Privacy;
    Ref<SceneObject> splashe;
    // Configuration: the privacy-policy page (shared with the main menu) and the more-apps page,
    // which stays empty unless the scene offers such a button.
    std::string PrivacyPolicyURL;
    std::string MoreAppsURL;

    std::shared_ptr<AsyncLoad> async;

    void onStarted() override;

    void Agree();
    void Pivacy_policy();
    void More_Apps();
    // Waits `duration` seconds of game time, then loads build index `_sceneIndex` in the
    // background with activation allowed, and waits for it.
    Routine CR_LoadScene(int _sceneIndex, float duration);

private:
    void showSplash();
    void setActive(const Ref<SceneObject>& object, const char* field, bool active);
};

}  // namespace cb
