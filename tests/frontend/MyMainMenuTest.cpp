// The main menu's start-up and volume handlers, with and without their sliders.
#include <gtest/gtest.h>

#include "frontend/MyMainMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "tests/frontend/Stage.h"

namespace cb {
namespace {

using test::Frames;

// Preferences have to be written before `make`, because its last step runs the frame in which the
// menu reads them. The pointers refer to objects in the stage and are set by whichever scene the
// test builds.
class MainMenu : public ::testing::Test {
protected:
    // A menu with `musicSources` music sources and, when asked, both sliders.
    void make(std::size_t musicSources, bool sliders) {
        stage.build([&](Engine& e) -> SceneObject& {
            SceneObject& root = e.createObject("Menu");
            menu = &root.addComponent<MyMainMenu>();
            menu->Coins = &e.createObject("Coins", &root).addComponent<Text>();
            for (std::size_t i = 0; i < musicSources; ++i) {
                music.push_back(&e.createObject("Music", &root).addComponent<AudioSource>());
                menu->Music.push_back(music.back());
            }
            sound = &e.createObject("Sound", &root).addComponent<AudioSource>();
            menu->Sound = sound;
            if (sliders) {
                musicSlider = &e.createObject("Musicslider", &root).addComponent<Slider>();
                soundSlider = &e.createObject("Soundslider", &root).addComponent<Slider>();
                menu->Musicslider = musicSlider;
                menu->Soundslider = soundSlider;
                // The handlers are bound before the start-up frame on purpose. If start-up placed
                // a slider in a way that notified its listeners, the handler would write a key,
                // and the tests for absent or unchanged keys would fail.
                bind(*musicSlider, "MusicSelector");
                bind(*soundSlider, "volumeSelector");
            }
            return root;
        });
        stage.run(Frames{1});  // the start-up step
    }
    // Connects a slider to a handler by the operation's registered name. `menu` must already be
    // set, because its value is copied into the binding here.
    void bind(Slider& slider, const char* op) {
        Binding b;
        b.target = menu;
        b.op = ClassInfo::find("MyMainMenu")->op(op);
        slider.onValueChanged().entries().push_back(b);
    }
    PrefStore& prefs() { return stage.engine.prefs(); }

    test::Stage stage;
    MyMainMenu* menu = nullptr;
    std::vector<AudioSource*> music;
    AudioSource* sound = nullptr;
    Slider* musicSlider = nullptr;
    Slider* soundSlider = nullptr;
};

TEST_F(MainMenu, AFreshInstallationPlaysEverythingAtFullVolumeAndWritesNoKey) {
    make(2, true);
    // With no keys stored, volumes fall back to 1 and the balance to 0, and the fallback values
    // are not saved.
    for (auto* m : music) EXPECT_FLOAT_EQ(m->volume(), 1.0f);
    EXPECT_FLOAT_EQ(sound->volume(), 1.0f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(soundSlider->value(), 1.0f);
    EXPECT_EQ(menu->Coins->text(), "0");
    EXPECT_FALSE(prefs().hasKey("music")) << "placing the sliders is not the player moving them";
    EXPECT_FALSE(prefs().hasKey("sound"));
}

TEST_F(MainMenu, SavedVolumesAndBalanceAreShown) {
    prefs().setFloat("music", 0.25f);
    prefs().setFloat("sound", 0.6f);
    // The balance is an integer key shown as plain digits, while both volumes are floats.
    // Different values for music and sound would expose a mix-up between the two keys.
    prefs().setInt("Total_Currency", 1250);
    make(3, true);
    for (auto* m : music) EXPECT_FLOAT_EQ(m->volume(), 0.25f);
    EXPECT_FLOAT_EQ(musicSlider->value(), 0.25f);
    EXPECT_FLOAT_EQ(sound->volume(), 0.6f);
    EXPECT_FLOAT_EQ(soundSlider->value(), 0.6f);
    EXPECT_EQ(menu->Coins->text(), "1250");
}

TEST_F(MainMenu, SlidersShowTheVolumeTheSourcesTookAfterClamping) {
    prefs().setFloat("music", 3.0f);
    prefs().setFloat("sound", -2.0f);
    make(1, true);
    // A stored 3 gives volume 1 and a stored -2 gives 0, and the sliders follow the sources'
    // volumes, not the raw stored numbers. The out-of-range preference is left as it was.
    EXPECT_FLOAT_EQ(musicSlider->value(), 1.0f);
    EXPECT_FLOAT_EQ(soundSlider->value(), 0.0f);
    EXPECT_FLOAT_EQ(prefs().getFloat("music"), 3.0f) << "start-up only reads";
}

TEST_F(MainMenu, MovingASliderSetsItsSourcesAndWritesItsKey) {
    make(3, true);
    // Setting the value notifies the bound handler, which carries it to every music source and to
    // the "music" key. The sound source keeps its 1.0, so the two handlers do not touch each
    // other's sources.
    musicSlider->setValue(0.3f);
    for (auto* m : music) EXPECT_FLOAT_EQ(m->volume(), 0.3f);
    EXPECT_FLOAT_EQ(prefs().getFloat("music"), 0.3f);
    EXPECT_FLOAT_EQ(sound->volume(), 1.0f);
    soundSlider->setValue(0.4f);
    EXPECT_FLOAT_EQ(sound->volume(), 0.4f);
    EXPECT_FLOAT_EQ(prefs().getFloat("sound"), 0.4f);
    EXPECT_FALSE(prefs().find("sound")->intValue().has_value()) << "written as a float";
}

TEST_F(MainMenu, WithoutSlidersTheSelectorsDoNothingAndStartUpStillSetsVolumes) {
    prefs().setFloat("music", 0.5f);
    make(2, false);
    for (auto* m : music) EXPECT_FLOAT_EQ(m->volume(), 0.5f);
    // With no slider there is no value to read, so the handlers must leave both sources and keys
    // alone. Writing a default instead would replace the stored 0.5 or create the "sound" key.
    menu->MusicSelector();
    menu->volumeSelector();
    EXPECT_FLOAT_EQ(prefs().getFloat("music"), 0.5f);
    EXPECT_FALSE(prefs().hasKey("sound"));
    for (auto* m : music) EXPECT_FLOAT_EQ(m->volume(), 0.5f);
}

TEST_F(MainMenu, ExitAndExitNoSwapThePanels) {
    make(1, false);
    // The panels are made after start-up and assigned by hand, because only the exit handlers use
    // them.
    SceneObject& exitPanel = stage.engine.createObject("Exit_Panel");
    SceneObject& menuPanel = stage.engine.createObject("Menu_Panel");
    exitPanel.setActive(false);
    menu->Exit_Panel = &exitPanel;
    menu->Menu_Panel = &menuPanel;
    menu->Exit();
    EXPECT_TRUE(exitPanel.activeSelf());
    EXPECT_FALSE(menuPanel.activeSelf());
    menu->Exit_No();
    EXPECT_FALSE(exitPanel.activeSelf());
    EXPECT_TRUE(menuPanel.activeSelf());
    // Opening and cancelling the exit panel must not ask to quit; only the confirmation does. It
    // sets a request on the engine that can be read here, so the test process goes on.
    EXPECT_FALSE(stage.engine.quitRequested());
    menu->Exit_Yes();
    EXPECT_TRUE(stage.engine.quitRequested());
}

TEST_F(MainMenu, AMissingMusicSourceIsLoggedAndTheOthersStillPlay) {
    prefs().setFloat("music", 0.7f);
    stage.build([&](Engine& e) -> SceneObject& {
        SceneObject& root = e.createObject("Menu");
        menu = &root.addComponent<MyMainMenu>();
        music.push_back(&e.createObject("Music", &root).addComponent<AudioSource>());
        // The empty slot comes first, so a loop that stopped at it would never reach the real
        // source at index 1. This scene is built without `make`, which cannot leave a gap in the
        // list, and has no sound source, sliders or coin text.
        menu->Music = {nullptr, music.back()};
        return root;
    });
    stage.run(Frames{1});
    EXPECT_FLOAT_EQ(music.back()->volume(), 0.7f);
    EXPECT_TRUE(stage.log.contains("MyMainMenu.Music[0] is not set"));
}

}  // namespace
}  // namespace cb
