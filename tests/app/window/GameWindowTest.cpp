// The window under a real display server (CTest runs this program under Xvfb): it renders the
// consent screen, the main menu, the shop and a level to pictures that are not blank and differ,
// a click sent as SDL events at a button's rectangle runs the button's bindings, and the driving
// screen shows once the player sits in the car.
#include "app/window/GameWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

#include <unistd.h>

#include "app/GameHost.h"
#include "combat/HealthManager_AA.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionDirector.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneManager.h"
#include "platform/kits/vehicle/PlayerCamera.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/kits/vehicle/ViewCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawView.h"
#include "platform/timeline/CutScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "vehicles/RFPSGameUI.h"

#include "tests/app/window/WindowTestSupport.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

using windowtest::colours;
using windowtest::difference;
using windowtest::Picture;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameHostSettings settings;  // a fresh store in memory: the consent has not been given
        opening_ = GameHost::open(settings);
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str() << opening_.storeRefusal;
        WindowSettings ws;
        ws.audio = false;  // a test makes no noise; sound has its own test
        windowtest::TestWindow opened = windowtest::openTestWindow(ws);
        if (!opened.skip.empty()) GTEST_SKIP() << opened.skip;
        window_ = std::move(opened.window);
        ASSERT_TRUE(window_) << opened.failure;
        ASSERT_TRUE(opening_.host->start());
    }
    void TearDown() override {
        // Pictures asked for by CELLBLOCK_SCREENSHOTS stay; the run's own scratch pictures go.
        std::error_code ec;
        if (!windowtest::keepPictures()) fs::remove_all(scratch(), ec);
    }
    static fs::path scratch() {
        return fs::temp_directory_path() / ("cellblock-window-test-" + std::to_string(::getpid()));
    }
    Engine& engine() { return opening_.host->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) window_->frame(engine());
    }
    fs::path shot(const std::string& name) {
        const fs::path file = windowtest::pictureFolder(scratch()) / (name + ".png");
        window_->draw(engine());
        EXPECT_EQ(window_->capture(file), "");
        window_->present();
        return file;
    }
    const DrawnWidget* widget(const std::string& objectName) {
        view_.collect(engine());
        for (const DrawnWidget& w : view_.widgets())
            if (w.object->name() == objectName && w.kind == WidgetKind::Button) return &w;
        return nullptr;
    }
    // Any widget drawn on an object of that name.
    const DrawnWidget* drawn(const std::string& objectName) {
        view_.collect(engine());
        for (const DrawnWidget& w : view_.widgets())
            if (w.object->name() == objectName) return &w;
        return nullptr;
    }
    void clickAt(Vec2 windowPoint) { windowtest::pushClick(windowPoint); }
    Vec2 centreOf(const DrawnWidget& w) {
        return window_->toWindow({w.rect.at.x + w.rect.size.x / 2, w.rect.at.y + w.rect.size.y / 2});
    }

    // Members are destroyed in reverse order, so the window goes before the host whose engine it
    // draws.
    GameHostOpening opening_;
    std::unique_ptr<GameWindow> window_;
    DrawView view_;
};

TEST_F(GameWindowTest, RendersTheConsentTheMenuTheShopAndALevelToDistinctPictures) {
    frames(3);
    ASSERT_TRUE(widget("Agree")) << "the consent screen shows its agree button";
    const std::vector<std::pair<std::string, std::string>> screens = {
        {"consent", ""}, {"main-menu", "MyMainMenu"}, {"shop", "MyPlayerSelection"}, {"level", "RollingBall"}};
    std::vector<Picture> pictures;
    for (const auto& [name, scene] : screens) {
        SCOPED_TRACE(name);
        if (!scene.empty()) {
            ASSERT_TRUE(engine().scenes().loadNow(scene));
        }
        frames(5);
        const Picture p = windowtest::loadPicture(shot(name));
        ASSERT_EQ(p.width, window_->width());
        ASSERT_EQ(p.height, window_->height());
        EXPECT_GT(colours(p), 2u) << "the picture is not blank: more than a clear colour and one flat shape";
        pictures.push_back(p);
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(difference(pictures[i], pictures[j]), 0.05) << screens[i].first << " and " << screens[j].first;
    EXPECT_GT(window_->sceneDraws(), 0) << "the level's boxes and capsules are drawn";
}

TEST_F(GameWindowTest, AClickAtTheAgreeButtonAgrees) {
    frames(3);
    const DrawnWidget* agree = widget("Agree");
    ASSERT_TRUE(agree);
    // The default of 0 also stands for a key that was never written, as in this fresh store.
    EXPECT_EQ(engine().prefs().getInt("agree", 0), 0);
    // A click beside the button does nothing.
    clickAt({1, 1});
    frames(2);
    EXPECT_EQ(engine().prefs().getInt("agree", 0), 0);
    // `agree` is still usable after the frames above because nothing has collected `view_` again
    // since widget() returned it.
    clickAt(centreOf(*agree));
    frames(2);
    EXPECT_EQ(engine().prefs().getInt("agree", 0), 1);
}

TEST_F(GameWindowTest, AResizedWindowKeepsTheCanvasLaidOutAndClickable) {
    window_->resize(600, 900);  // tall and narrow: the canvas fits the width, bars above and below
    frames(3);
    EXPECT_EQ(window_->width(), 600);
    const DrawnWidget* agree = widget("Agree");
    ASSERT_TRUE(agree);
    const Vec2 at = centreOf(*agree);
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, 600);
    // A canvas of 1920 x 1080 fitted to a width of 600 is 337.5 high; with equal bars it spans
    // about 281 to 619. The limits of 180 and 720 leave slack around that and still catch a button
    // laid out in the bars' outer parts.
    EXPECT_GT(at.y, 900.0f * 0.2f);
    EXPECT_LT(at.y, 900.0f * 0.8f);
    clickAt(at);
    frames(2);
    EXPECT_EQ(engine().prefs().getInt("agree", 0), 1);
}

TEST_F(GameWindowTest, TheDrivingScreenDrawsItsDashboardAndControlsOverTheChaseView) {
    GlobalScripts::CurrLevelIndex = 2;  // the car waits beside the player's start
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(2);
    ASSERT_TRUE(engine().scene().find("/Canvas/ObjectivePanel/Ok")->getComponent<Button>()->click());
    engine().scene().findFirst<My_Game_Manager>(true)->ResumeBtn();
    SceneObject& car = *engine().scene().find("/Car");
    const Vec3 handle = car.find("Handle")->transform().position();
    engine().scene().find("/Player")->transform().setPosition(handle + Vec3{-0.3f, 0, 0});
    frames(5);
    const Picture onFoot = windowtest::loadPicture(shot("story-on-foot"));
    EXPECT_FALSE(drawn("Speed")) << "no dashboard on foot";

    engine().input().setKey(KeyCode::F, true);
    for (int i = 0; i < 600 && car.getComponent<VehicleStatus>()->vehicleStatus() != VehicleStatus::kPlayer; ++i)
        engine().runFrame();
    engine().input().setKey(KeyCode::F, false);
    ASSERT_EQ(car.getComponent<VehicleStatus>()->vehicleStatus(), VehicleStatus::kPlayer) << "seated";
    frames(3);
    const Picture driving = windowtest::loadPicture(shot("story-driving"));
    for (const char* name : {"Speed", "Gear", "Needle", "Shift Bar", "Accelerate", "Mini Map"}) {
        const DrawnWidget* w = drawn(name);
        ASSERT_TRUE(w) << name;
        EXPECT_TRUE(w->rect.within({{0, 0}, {1920, 1080}})) << name << " stands on the canvas";
    }
    EXPECT_GT(colours(driving), 2u);
    EXPECT_GT(difference(onFoot, driving), 0.05) << "the chase view and the driving screen";
}

// The escape was watched through a fixed camera far overhead (the player a dot at the bottom):
// its level is seen through the player's own camera, and the story's through the follow camera.
TEST_F(GameWindowTest, EachCampaignsLevelIsSeenThroughThePlayersCamera) {
    engine().prefs().setInt("ModeNumber", 1);
    GlobalScripts::CurrLevelIndex = 0;
    ASSERT_TRUE(engine().scenes().loadNow("Escape"));
    frames(2);
    engine().scene().findFirst<My_Game_Manager1>(true)->OnObjectiveOk();
    frames(5);
    const Camera* seen = viewCamera(engine());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->object().path(), "/Player/Player Camera");
    EXPECT_GT(colours(windowtest::loadPicture(shot("escape-level"))), 2u);

    GlobalScripts::CurrLevelIndex = 2;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(5);
    seen = viewCamera(engine());
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen->object().getComponent<PlayerCamera>(), nullptr) << seen->object().path();
}

// A click on a panel's background presses nothing beneath it: the mode screen's alert lies over
// the Mode 1 button, and a click there leaves mode 1 unchosen; its labelled close button shuts it.
TEST_F(GameWindowTest, AClickOnAPanelsBackgroundPressesNothingBeneathIt) {
    engine().prefs().setInt("agree", 1);
    ASSERT_TRUE(engine().scenes().loadNow("MyModeandLevels"));
    frames(3);
    const DrawnWidget* mode2 = widget("Mode 2");
    ASSERT_TRUE(mode2);
    clickAt(centreOf(*mode2));
    frames(2);
    SceneObject* alert = engine().scene().find("/Canvas/ModeSelection/ModePanel/AlertPanel");
    ASSERT_TRUE(alert && alert->activeInHierarchy()) << "mode 2 is closed: the alert shows";
    const DrawnWidget* mode1 = widget("Mode 1");
    ASSERT_TRUE(mode1);
    const Vec2 overMode1{mode1->rect.at.x + mode1->rect.size.x * 0.9f, mode1->rect.at.y + mode1->rect.size.y / 2};
    clickAt(window_->toWindow(overMode1));
    frames(2);
    EXPECT_FALSE(engine().prefs().find("ModeNumber")) << "the click on the alert chose mode 1 beneath it";
    EXPECT_TRUE(alert->activeInHierarchy());
    const DrawnWidget* close = widget("Close");
    ASSERT_TRUE(close);
    clickAt(centreOf(*close));
    frames(2);
    EXPECT_FALSE(alert->activeInHierarchy());
    clickAt(window_->toWindow(overMode1));
    frames(2);
    EXPECT_EQ(engine().prefs().getInt("ModeNumber", 0), 1) << "with the alert gone, the click chooses mode 1";
}

// The on-screen driving controls, clicked in the window as the content ships them (keyboard
// mode): Get In seats the player, Gas drives the car; and a tap of F shorter than a frame gets
// the player out again.
TEST_F(GameWindowTest, TheOnScreenDrivingControlsWorkByMouseAndAQuickKeyTapCounts) {
    GlobalScripts::CurrLevelIndex = 2;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(2);
    ASSERT_TRUE(engine().scene().find("/Canvas/ObjectivePanel/Ok")->getComponent<Button>()->click());
    engine().scene().findFirst<My_Game_Manager>(true)->ResumeBtn();
    SceneObject& car = *engine().scene().find("/Car");
    const Vec3 handle = car.find("Handle")->transform().position();
    engine().scene().find("/Player")->transform().setPosition(handle + Vec3{-0.3f, 0, 0});
    frames(5);
    const DrawnWidget* getIn = widget("Get In");
    ASSERT_TRUE(getIn) << "the get-in button shows at the handle";
    clickAt(centreOf(*getIn));
    VehicleStatus& status = *car.getComponent<VehicleStatus>();
    for (int i = 0; i < 600 && status.vehicleStatus() != VehicleStatus::kPlayer; ++i) frames(1);
    ASSERT_EQ(status.vehicleStatus(), VehicleStatus::kPlayer) << "seated by the mouse";
    frames(3);
    const DrawnWidget* gas = widget("Accelerate");
    ASSERT_TRUE(gas);
    const Vec3 parked = car.transform().position();
    clickAt(centreOf(*gas));
    frames(90);
    EXPECT_GT(distance(car.transform().position(), parked), 2.0f) << "the gas button drives";
    const DrawnWidget* coast = widget("Coast");
    ASSERT_TRUE(coast);
    clickAt(centreOf(*coast));
    frames(200);
    windowtest::pushKey(SDLK_f, true);
    windowtest::pushKey(SDLK_f, false);
    frames(2);
    EXPECT_EQ(status.vehicleStatus(), VehicleStatus::kEngineOn) << "the tap between two frames got the player out";
}

TEST_F(GameWindowTest, ADragOnTheStickWalksThePlayerAndLettingGoStopsThem) {
    GlobalScripts::CurrLevelIndex = 2;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(2);
    ASSERT_TRUE(engine().scene().find("/Canvas/ObjectivePanel/Ok")->getComponent<Button>()->click());
    engine().scene().findFirst<My_Game_Manager>(true)->ResumeBtn();
    frames(5);
    const DrawnWidget* stick = drawn("Joystick");
    ASSERT_TRUE(stick) << "the stick is drawn on foot";
    const Vec2 middle{stick->rect.at.x + stick->rect.size.x / 2, stick->rect.at.y + stick->rect.size.y / 2};
    const Transform& player = engine().scene().find("/Player")->transform();
    Vec3 forward = player.forward();
    forward.y = 0;
    forward = forward.normalized();

    const auto mouse = windowtest::pushMouse;
    // Down on the stick's middle, then up the screen past its rim: forward at full speed.
    mouse(SDL_MOUSEBUTTONDOWN, window_->toWindow(middle));
    mouse(SDL_MOUSEMOTION, window_->toWindow({middle.x, middle.y - stick->rect.size.y}));
    frames(2);
    const Vec3 start = player.position();
    frames(30);
    const Vec3 walked = player.position() - start;
    EXPECT_GT(dot(walked, forward), 1.0f) << "half a second held forward";

    mouse(SDL_MOUSEBUTTONUP, window_->toWindow({middle.x, middle.y - stick->rect.size.y}));
    frames(2);
    const Vec3 stopped = player.position();
    frames(20);
    EXPECT_LT(distance(player.position(), stopped), 0.01f) << "let go, the player stands";
}

// How dark a band of rows is at its brightest: 0 for black.
int brightest(const Picture& p, int fromRow, int toRow) {
    int most = 0;
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                most = std::max(most, static_cast<int>(p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3 + c]));
    return most;
}

// The cut scenes are seen through their own shots, between black bars: the arrest, the dinner,
// the ambush and the return to prison of the story, the checkpoint and the market of the escape.
// Each shot is written as a picture (cut-scene-NAME-K.png) under CELLBLOCK_SCREENSHOTS.
TEST_F(GameWindowTest, CutScenesAreSeenThroughTheirShotsBetweenBlackBars) {
    engine().prefs().setInt("ModeNumber", 1);
    engine().prefs().setInt("agree", 1);
    struct Case {
        const char* name;
        const char* scene;
        int level;
        const char* path;
    };
    for (const Case& c : {Case{"arrest", "Story", 3, "/Levels/Level 03 Scenes/Arrest"},
                          Case{"dinner", "Story", 15, "/Levels/Level 15 Scenes/Dinner"},
                          Case{"ambush", "Story", 16, "/Levels/Level 16 Scenes/Ambush"},
                          Case{"back-inside", "Story", 17, "/Levels/Level 17 Scenes/Back Inside"},
                          Case{"checkpoint", "Escape", 3, "/Cut Scenes/Cut Scene 3"},
                          Case{"market", "Escape", 4, "/Cut Scenes/Cut Scene 4"}}) {
        SCOPED_TRACE(c.name);
        GlobalScripts::CurrLevelIndex = c.level;
        ASSERT_TRUE(engine().scenes().loadNow(c.scene));
        frames(2);
        // A cut scene in the middle of a level plays once its mission text is read.
        if (auto* story = engine().scene().findFirst<My_Game_Manager>(true); story && c.level >= 15 && c.level <= 16)
            story->OnObjectiveOk();
        SceneObject* cut = engine().scene().find(c.path);
        ASSERT_NE(cut, nullptr);
        if (!cut->activeInHierarchy()) cut->setActive(true);
        const auto* timeline = cut->getComponent<CutScene>();
        ASSERT_NE(timeline, nullptr);
        for (int k = 0; 2.0 * k + 0.8 < timeline->length; ++k) {
            while (timeline->playing() && timeline->elapsed() < 2.0 * k + 0.8) frames(1);
            ASSERT_TRUE(timeline->playing());
            const Camera* seen = viewCamera(engine());
            ASSERT_NE(seen, nullptr);
            EXPECT_EQ(seen->object().path(), std::string(c.path) + "/Shot");
            const Picture p =
                windowtest::loadPicture(shot(std::string("cut-scene-") + c.name + "-" + std::to_string(k + 1)));
            ASSERT_EQ(p.height, window_->height());
            const int bar = p.height * 150 / 1080;
            EXPECT_LE(brightest(p, 0, bar - 2), 8) << "the top bar is black across";
            Picture middle = p;
            middle.rgb.assign(p.rgb.begin() + static_cast<std::ptrdiff_t>(bar + 2) * p.width * 3,
                              p.rgb.end() - static_cast<std::ptrdiff_t>(bar + 2) * p.width * 3);
            EXPECT_GT(colours(middle), 3u) << "the shot between the bars shows something";
        }
    }
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// The colours (to a coarse step) of a window rectangle of the picture.
// The mini map and the big map draw the level from above (ground, walls, the player's arrow, the
// enemies and targets) where they were one flat panel colour, in a level of each campaign.
TEST_F(GameWindowTest, TheMiniMapAndTheBigMapDrawTheLevelFromAbove) {
    struct Level {
        const char* scene;
        int level;
        const char* name;
    };
    engine().prefs().setInt("ModeNumber", 1);
    for (const Level& l : {Level{"Story", 5, "story-map"}, Level{"Escape", 3, "escape-map"}}) {
        SCOPED_TRACE(l.scene);
        GlobalScripts::CurrLevelIndex = l.level;
        ASSERT_TRUE(engine().scenes().loadNow(l.scene));
        frames(2);
        MissionDirector* director = MissionDirector::ofScene(engine());
        ASSERT_NE(director, nullptr);
        // Past the opening's cut scenes, then the mission text read.
        for (int i = 0; i < 900; ++i) {
            bool showing = false;
            engine().scene().forEachObject([&](SceneObject& o) {
                if (CutScene* shots = o.getComponent<CutScene>(); shots && o.activeInHierarchy()) {
                    showing = true;
                    if (shots->playing()) shots->Skip();
                }
                return true;
            });
            if (!showing) break;
            engine().runFrame();
        }
        director->OnObjectiveOk();
        frames(3);
        const DrawnWidget* mini = drawn("Mini Map");
        ASSERT_NE(mini, nullptr) << "the mini map shows in play";
        const WidgetBox miniBox = mini->rect;
        const Picture onFoot = windowtest::loadPicture(shot(std::string(l.name) + "-mini"));
        const Vec2 a = window_->toWindow(miniBox.at), b = window_->toWindow(miniBox.at + miniBox.size);
        EXPECT_GT(colours(onFoot, a, b), 4u) << "the mini map shows more than its panel and its button";

        RFPSGameUI* ui = engine().scene().findFirst<RFPSGameUI>(true);
        ASSERT_NE(ui, nullptr);
        ui->ShowBigMap(true);
        frames(2);
        const DrawnWidget* big = drawn("Big Map");
        ASSERT_NE(big, nullptr);
        const WidgetBox bigBox = big->rect;
        const Picture open = windowtest::loadPicture(shot(std::string(l.name) + "-big"));
        const Vec2 c = window_->toWindow(bigBox.at), d = window_->toWindow(bigBox.at + bigBox.size);
        EXPECT_GT(colours(open, c, d), 6u) << "the big map shows the level";
        ui->ShowBigMap(false);
    }
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

void drag(Vec2 from, Vec2 to) {
    windowtest::pushMouse(SDL_MOUSEBUTTONDOWN, from);
    windowtest::pushMouse(SDL_MOUSEMOTION, to);
    windowtest::pushMouse(SDL_MOUSEBUTTONUP, to);
}

// The front end shows what it offers: the advert's icon and name, a lock on a locked level, and a
// slider's knob that stays put when grabbed where it is drawn and follows the pointer from there.
TEST_F(GameWindowTest, TheFrontEndShowsTheAdvertTheLocksAndAKnobThatIsGrabbedWhereItIsDrawn) {
    engine().prefs().setInt("agree", 1);
    ASSERT_TRUE(engine().scenes().loadNow("MyMainMenu"));
    frames(3);
    EXPECT_TRUE(drawn("Icon")) << "the advert's picture";
    const DrawnWidget* name = drawn("Name");
    ASSERT_NE(name, nullptr) << "the advert's name";
    EXPECT_FALSE(name->text.empty());
    shot("main-menu");

    // The knob at the slider's full end stands inside the slider: a press on its middle keeps
    // the value, and a drag from there moves it by as much as the pointer moved.
    SceneObject* music = engine().scene().find("/Canvas/Menu_Panel/Settings/Musicslider");
    ASSERT_NE(music, nullptr);
    Slider* slider = music->getComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    slider->setValue(slider->maxValue());
    frames(1);
    const DrawnWidget* track = drawn("Musicslider");
    ASSERT_NE(track, nullptr);
    const WidgetPainter::KnobTrack knob = WidgetPainter::knobTrack(track->rect);
    EXPECT_LT(knob.to + knob.radius, track->rect.at.x + track->rect.size.x + 0.01f) << "the knob stays inside";
    // Its right edge, where it was once drawn outside the slider and a press there missed it.
    const Vec2 onKnob = window_->toWindow({knob.to + knob.radius * 0.8f, track->rect.at.y + track->rect.size.y / 2});
    drag(onKnob, onKnob);
    frames(1);
    EXPECT_NEAR(slider->value(), slider->maxValue(), 0.01f) << "grabbing the knob where it is drawn moves nothing";
    const Vec2 half = window_->toWindow({(knob.from + knob.to) / 2, track->rect.at.y + track->rect.size.y / 2});
    slider->setValue(slider->minValue());
    drag(onKnob, half);
    frames(1);
    EXPECT_NEAR(slider->value(), (slider->minValue() + slider->maxValue()) / 2, 0.02f) << "the slider took the drag";

    // A fresh player has the first level of each panel open and the rest locked, each with a lock.
    ASSERT_TRUE(engine().scenes().loadNow("MyModeandLevels"));
    frames(2);
    // Mode 1 chosen: its button lit, not greyed; then its Next opens the story's level panel.
    auto press = [&](const std::string& button) {
        SceneObject* found = nullptr;
        engine().scene().forEachObject([&](SceneObject& o) {
            if (!found && o.name() == button && o.activeInHierarchy() && o.getComponent<Button>()) found = &o;
            return true;
        });
        ASSERT_NE(found, nullptr) << button;
        found->getComponent<Button>()->click();
        frames(2);
    };
    press("Mode 1");
    const DrawnWidget* chosen = widget("Mode 1");
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->interactable) << "the chosen mode does not look disabled";
    shot("mode-chosen");
    press("Next");
    view_.collect(engine());
    int locks = 0;
    for (const DrawnWidget& w : view_.widgets())
        if (w.kind == WidgetKind::Image && w.sprite && w.sprite->name == "Lock") ++locks;
    EXPECT_GT(locks, 5) << "the locked levels show a lock";
    shot("level-panel");
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// A struck fighter flashes and shows a bar over its head that drops with its hit points; one
// that dies shows a cross over it until it is put away.
TEST_F(GameWindowTest, AHitShowsOnTheFighterAndADeathShows) {
    GlobalScripts::CurrLevelIndex = 5;  // the yard: the gang stands a few steps from the start
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(2);
    engine().scene().findFirst<My_Game_Manager>(true)->OnObjectiveOk();
    frames(2);
    HealthManager_AA* fighter = nullptr;
    engine().scene().forEachObject([&](SceneObject& o) {
        HealthManager_AA* h = o.getComponent<HealthManager_AA>();
        if (!fighter && h && o.activeInHierarchy()) fighter = h;
        return true;
    });
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(window_->fighterBars().barsShown(), 0) << "no bar before a hit";
    // Face the player's camera at the fighter, so it is in view.
    const Vec3 at = fighter->object().transform().position();
    SceneObject* player = engine().scene().find("/Player");
    player->transform().setPosition(at + Vec3{0, 0, -4});
    player->transform().setEulerAngles({0, 0, 0});
    frames(3);
    fighter->OnHit(25);
    window_->draw(engine());
    window_->present();
    EXPECT_EQ(window_->fighterBars().flashing(), 1) << "the struck fighter flashes";
    EXPECT_EQ(window_->fighterBars().barsShown(), 1) << "and shows its bar";
    shot("fighter-hit");
    // At no hit points it still stands and fights until the next blow fells it: no cross yet.
    fighter->hp = 0;
    window_->draw(engine());
    window_->present();
    EXPECT_EQ(window_->fighterBars().deathsShown(), 0) << "a fighter still standing shows no cross";
    fighter->OnHit(25);
    frames(2);
    window_->draw(engine());
    window_->present();
    EXPECT_EQ(window_->fighterBars().deathsShown(), 1) << "a death shows";
    shot("fighter-down");
}

// A fighter standing behind the player, seen past him, flashes and shows its bar behind him: the
// marks are drawn in the scene's depth, so the nearer player is never covered by them.
TEST_F(GameWindowTest, AFightersMarksNeverCoverWhoStandsNearer) {
    GlobalScripts::CurrLevelIndex = 5;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(2);
    engine().scene().findFirst<My_Game_Manager>(true)->OnObjectiveOk();
    frames(2);
    HealthManager_AA* fighter = nullptr;
    engine().scene().forEachObject([&](SceneObject& o) {
        HealthManager_AA* h = o.getComponent<HealthManager_AA>();
        if (!fighter && h && o.activeInHierarchy()) fighter = h;
        return true;
    });
    ASSERT_NE(fighter, nullptr);
    const Vec3 at = fighter->object().transform().position();
    SceneObject* player = engine().scene().find("/Player");
    player->transform().setPosition(at + Vec3{0, 0, -4});
    player->transform().setEulerAngles({0, 0, 0});
    frames(30);  // the follow camera settles behind him
    const Picture before = windowtest::loadPicture(shot("fighter-behind"));
    fighter->OnHit(25);
    const Picture after = windowtest::loadPicture(shot("fighter-behind-hit"));
    ASSERT_EQ(window_->fighterBars().flashing(), 1);
    ASSERT_EQ(window_->fighterBars().barsShown(), 1);
    // The player's head, between the eye and the fighter's body, is as it was; the bar over the
    // fighter's head, in the open above the player's, shows.
    const std::optional<Vec2> head = window_->seenAt(player->transform().position() + Vec3{0, 1.68f, 0});
    const std::optional<Vec2> bar = window_->seenAt(at + Vec3{0, 2.25f, 0});
    ASSERT_TRUE(head && bar);
    const auto patchDiffers = [&](Vec2 c, int r) {
        int differ = 0;
        for (int y = static_cast<int>(c.y) - r; y <= static_cast<int>(c.y) + r; ++y)
            for (int x = static_cast<int>(c.x) - r; x <= static_cast<int>(c.x) + r; ++x)
                if (x >= 0 && y >= 0 && x < before.width && y < before.height &&
                    !std::equal(before.at(x, y), before.at(x, y) + 3, after.at(x, y)))
                    ++differ;
        return differ;
    };
    EXPECT_EQ(patchDiffers(*head, 4), 0) << "the player's head is covered by the fighter's marks";
    EXPECT_GT(patchDiffers(*bar, 3), 10) << "the bar over the fighter shows";
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// The vents are played without the controls: the window still draws the objective and the
// clock counting down the shift.
TEST_F(GameWindowTest, TheVentsShowTheirObjectiveAndTheirClock) {
    GlobalScripts::CurrLevelIndex = 8;
    ASSERT_TRUE(engine().scenes().loadNow("Story"));
    frames(2);
    engine().scene().findFirst<My_Game_Manager>(true)->OnObjectiveOk();
    frames(90);
    const DrawnWidget* clock = drawn("Clock");
    ASSERT_NE(clock, nullptr) << "the clock is on a canvas";
    EXPECT_NE(clock->text, "00:00:00");
    const DrawnWidget* objective = drawn("Objective");
    ASSERT_NE(objective, nullptr);
    EXPECT_FALSE(objective->text.empty());
    EXPECT_GE(clock->rect.at.y, objective->rect.at.y + objective->rect.size.y)
        << "the clock stands under the objective";
    EXPECT_GT(colours(windowtest::loadPicture(shot("story-vents"))), 2u);
}

}  // namespace
}  // namespace cb
