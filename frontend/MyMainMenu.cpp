/*
 * Fills the menu from stored preferences at start-up and afterwards responds to its buttons and
 * sliders. Volumes flow from preferences to audio sources to sliders at start-up, and from sliders
 * to sources and preferences when the player moves them. Play goes through `SceneLoading`, while
 * the exit buttons swap the menu with a confirmation panel before quitting.
 */
#include "frontend/MyMainMenu.h"

#include "frontend/LoadingRoutine.h"
#include "frontend/WebLink.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Application.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
const bool registered = registerClass<MyMainMenu>("MyMainMenu", [](auto& c) {
    c.field("Exit_Panel", &MyMainMenu::Exit_Panel)
        .field("Menu_Panel", &MyMainMenu::Menu_Panel)
        .field("Loading_Panel", &MyMainMenu::Loading_Panel)
        .field("Coins", &MyMainMenu::Coins)
        .field("LoadingPercentage", &MyMainMenu::LoadingPercentage)
        .field("Scene_Name", &MyMainMenu::Scene_Name)
        .field("LoadingBar", &MyMainMenu::LoadingBar)
        .field("TimeLoadNextScene", &MyMainMenu::TimeLoadNextScene)
        .field("Musicslider", &MyMainMenu::Musicslider)
        .field("Soundslider", &MyMainMenu::Soundslider)
        .field("Sound", &MyMainMenu::Sound)
        .field("Music", &MyMainMenu::Music)
        .field("RateUsURL", &MyMainMenu::RateUsURL)
        .field("MoreAppsURL", &MyMainMenu::MoreAppsURL)
        .field("PrivacyPolicyURL", &MyMainMenu::PrivacyPolicyURL);
    c.op("PlaY", &MyMainMenu::PlaY)
        .op("RateUS", &MyMainMenu::RateUS)
        .op("MoreApps", &MyMainMenu::MoreApps)
        .op("Privacy", &MyMainMenu::Privacy)
        .op("Exit", &MyMainMenu::Exit)
        .op("Exit_Yes", &MyMainMenu::Exit_Yes)
        .op("Exit_No", &MyMainMenu::Exit_No)
        .op("MusicSelector", &MyMainMenu::MusicSelector)
        .op("volumeSelector", &MyMainMenu::volumeSelector);
});
}  // namespace

void MyMainMenu::onStarted() {
    PrefStore& prefs = engine().prefs();
    if (Text* coins = Coins.get()) coins->setText(std::to_string(prefs.getInt("Total_Currency", 0)));
    else Log::warning(object().path(), ": MyMainMenu.Coins is not set");

    const float music = prefs.getFloat("music", 1.0f);
    for (std::size_t i = 0; i < Music.size(); ++i) {
        if (AudioSource* source = Music[i].get()) source->setVolume(music);
        else Log::warning(object().path(), ": MyMainMenu.Music[", i, "] is not set");
    }
    if (Slider* slider = Musicslider.get()) {
        // The first source stands for the whole list, as all of them have just been given the same
        // volume. Reading it back makes the slider show what the source holds, not the raw
        // preference.
        AudioSource* first = Music.empty() ? nullptr : Music.front().get();
        if (first) slider->setValueWithoutNotify(first->volume());
        else Log::warning(object().path(), ": MyMainMenu.Music has no first source for the music slider");
    }

    // Kept for the slider below: without a sound source there is no volume to show, and the slider
    // stays as the scene placed it.
    AudioSource* sound = Sound.get();
    if (sound) sound->setVolume(prefs.getFloat("sound", 1.0f));
    else Log::warning(object().path(), ": MyMainMenu.Sound is not set");
    if (Slider* slider = Soundslider.get(); slider && sound) slider->setValueWithoutNotify(sound->volume());
}

void MyMainMenu::PlaY() {
    // Tested before the panel is touched, so a repeated press changes nothing on screen.
    if (loading_.running(*this)) return;
    setActive(Loading_Panel, "Loading_Panel", true);
    Slider* bar = LoadingBar.get();
    // The routine wants the slider's object, and an unset slider is passed as a null reference,
    // which the routine treats as a full bar.
    loading_.start(*this, Scene_Name.name, bar ? Ref<SceneObject>(&bar->object()) : nullptr, LoadingPercentage,
                   TimeLoadNextScene);
}

void MyMainMenu::RateUS() { WebLink::open(engine(), RateUsURL); }
void MyMainMenu::MoreApps() { WebLink::open(engine(), MoreAppsURL); }
void MyMainMenu::Privacy() { WebLink::open(engine(), PrivacyPolicyURL); }

void MyMainMenu::Exit() {
    // The confirmation and the menu take turns: `Exit` shows one and hides the other, and
    // `Exit_No` reverses both. Each call is independent, so one unset panel does not stop the
    // other from switching.
    setActive(Exit_Panel, "Exit_Panel", true);
    setActive(Menu_Panel, "Menu_Panel", false);
}

void MyMainMenu::Exit_Yes() { Application::quit(engine()); }

void MyMainMenu::Exit_No() {
    setActive(Exit_Panel, "Exit_Panel", false);
    setActive(Menu_Panel, "Menu_Panel", true);
}

// One slider value goes to all music sources. Unset entries are passed over in silence here
// because start-up has already warned about them, and a drag may call this many times.
void MyMainMenu::MusicSelector() {
    Slider* slider = Musicslider.get();
    if (!slider) return;
    const float value = slider->value();
    for (std::size_t i = 0; i < Music.size(); ++i)
        if (AudioSource* source = Music[i].get()) source->setVolume(value);
    // Saved even when the list is empty, so the player's setting is still there for the next
    // start-up to read.
    engine().prefs().setFloat("music", value);
}

void MyMainMenu::volumeSelector() {
    Slider* slider = Soundslider.get();
    if (!slider) return;
    const float value = slider->value();
    if (AudioSource* sound = Sound.get()) sound->setVolume(value);
    else Log::warning(object().path(), ": MyMainMenu.Sound is not set");
    // Stored whether or not the source exists. `PlayerSelection` reads this same key for the
    // volume of its own source, so the change carries over to that scene.
    engine().prefs().setFloat("sound", value);
}

// `field` serves only to name the missing panel in the warning.
void MyMainMenu::setActive(const Ref<SceneObject>& target, const char* field, bool active) {
    if (SceneObject* o = target.get()) o->setActive(active);
    else Log::warning(object().path(), ": MyMainMenu.", field, " is not set");
}

}  // namespace cb
