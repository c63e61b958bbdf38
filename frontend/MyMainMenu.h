#pragma once
// The main menu: the coin balance, the two saved volumes, the play button behind a loading bar,
// three web pages and a confirmation before quitting.
//
// - Start-up (once): "Total_Currency" (absent: 0) into `Coins`; "music" (absent: 1.0) into every
//   source of `Music`; "sound" (absent: 1.0) into `Sound`; each slider then shows the volume its
//   source took. Start-up only reads: placing the sliders runs none of their bindings, so a
//   fresh installation has no "music" or "sound" until the player moves a slider.
// - `MusicSelector` / `volumeSelector` (bound to the sliders' value changes) copy the slider into
//   the sources and write the key; without their slider they do nothing.
// - `PlaY` shows `Loading_Panel` and starts the shared loading routine on `Scene_Name`; a second
//   press while it runs does nothing.
// - Missing optional objects are logged and skipped; nothing is reported to the player.

#include <string>
#include <vector>

#include "frontend/LoadingRoutine.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class AudioSource;
class Slider;
class Text;

class MyMainMenu : public Component {
public:
    Ref<SceneObject> Exit_Panel;
    Ref<SceneObject> Menu_Panel;
    Ref<SceneObject> Loading_Panel;
    Ref<Text> Coins;
    Ref<Text> LoadingPercentage;
    SceneName Scene_Name;
    Ref<Slider> LoadingBar;
    float TimeLoadNextScene = 0;
    Ref<Slider> Musicslider;
    Ref<Slider> Soundslider;
    Ref<AudioSource> Sound;
    std::vector<Ref<AudioSource>> Music;
    // Configuration: the pages the three web buttons open.
    std::string RateUsURL;
    std::string MoreAppsURL;
    std::string PrivacyPolicyURL;

    void onStarted() override;

    void PlaY();
    void RateUS();
    void MoreApps();
    void Privacy();
    void Exit();
    void Exit_Yes();
    void Exit_No();
    void MusicSelector();
    void volumeSelector();

private:
    void setActive(const Ref<SceneObject>& object, const char* field, bool active);
    SceneLoading loading_;
};

}  // namespace cb
