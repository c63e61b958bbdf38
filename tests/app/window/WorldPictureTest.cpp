// What the world looks like in the window: characters are posed figures in their roles' colours,
// a punch throws the arm for the fist's live time, the guide's target carries a beam, and the
// widgets' font falls back to the built-in one, with one line, when its file cannot be used.
// The figure model itself is measured without a window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/GameHost.h"
#include "app/window/FigureModel.h"
#include "app/window/GameWindow.h"
#include "app/window/VehicleModel.h"
#include "app/window/WidgetPainter.h"
#include "mission/GlobalScripts.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneManager.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/ui/Button.h"

#include "tests/app/window/StbImage.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// ---- the figure, measured ----------------------------------------------------------------

FigureModel posed(FigureMove move, float phase, FigureLook look = {}) {
    FigureModel m;
    FigurePose p;
    p.move = move;
    p.phase = phase;
    p.speed = move == FigureMove::Run ? 5.0f : 1.5f;
    m.pose(p, look);
    return m;
}

float lowest(const FigureModel& m) {
    float y = 1e9f;
    for (const FigurePart& p : m.parts()) y = std::min(y, p.centre.y);
    return y;
}

TEST(FigureModel, StandsAboutAPersonTallWithEveryPartAboveTheGround) {
    const FigureModel idle = posed(FigureMove::Idle, 0.3f);
    EXPECT_NEAR(idle.crown().y, 1.8f, 0.07f);
    EXPECT_NEAR(idle.hips().y, 0.95f, 0.05f);
    EXPECT_GE(idle.parts().size(), 16u) << "head, torso, hips, two arms and legs in two parts, hands, feet";
    EXPECT_GT(lowest(idle), -0.01f);
    EXPECT_LT(lowest(idle), 0.06f) << "the feet are on the ground";
}

TEST(FigureModel, EachMoveShowsInTheBody) {
    const FigureModel idle = posed(FigureMove::Idle, 0);
    // A punch at its full reach puts the right hand well ahead of the body, at shoulder height.
    const FigureModel punch = posed(FigureMove::Punch, 0.5f);
    EXPECT_GT(punch.rightHand().z, idle.rightHand().z + 0.35f);
    EXPECT_GT(punch.rightHand().y, 1.15f);
    // A fall ends on the ground; a seated driver's hips are down by the seat; a push-up is low.
    EXPECT_LT(posed(FigureMove::Fall, 1).crown().y, 0.45f);
    EXPECT_GT(posed(FigureMove::Fall, 0).crown().y, 1.7f) << "the fall starts standing";
    EXPECT_LT(posed(FigureMove::Seated, 0).hips().y, idle.hips().y - 0.3f);
    EXPECT_LT(posed(FigureMove::Seated, 0).crown().y, 1.0f) << "seated on the seat, the head stays under a car's roof";
    EXPECT_LT(posed(FigureMove::PushUp, 0.5f).crown().y, 0.9f);
    // The hit leans the head back; a stride's two halves swing the hand the other way.
    EXPECT_LT(posed(FigureMove::Hit, 0.5f).crown().z, idle.crown().z - 0.1f);
    EXPECT_GT(std::fabs(posed(FigureMove::Walk, 0.25f).rightHand().z - posed(FigureMove::Walk, 0.75f).rightHand().z),
              0.1f);
    EXPECT_GT(std::fabs(posed(FigureMove::Run, 0.25f).rightHand().z - posed(FigureMove::Run, 0.75f).rightHand().z),
              std::fabs(posed(FigureMove::Walk, 0.25f).rightHand().z - posed(FigureMove::Walk, 0.75f).rightHand().z))
        << "running swings wider than walking";
}

TEST(FigureModel, RolesAreToldApartByTheirColoursAndOutfits) {
    struct Case {
        const char* material;
        const char* object;
        FigureRole role;
    };
    const Case cases[] = {
        {"Prisoner Orange", "Player", FigureRole::Prisoner}, {"Prisoner Striped", "Sam", FigureRole::Prisoner},
        {"Guard Grey", "Guard 1", FigureRole::Guard},        {"Police Blue", "Officer", FigureRole::Police},
        {"Civilian Blue", "Ray", FigureRole::Civilian},      {"Date Dress", "Guest 1", FigureRole::Girlfriend},
        {"", "Girlfriend", FigureRole::Girlfriend},          {"Civilian Blue", "Boss", FigureRole::Boss},
        {"Guard Grey", "Gang Member", FigureRole::Gang},     {"Guard Grey", "Ambusher 3", FigureRole::Gang},
    };
    for (const Case& c : cases) EXPECT_EQ(FigureLook::roleOf(c.material, c.object), c.role) << c.object;
    // The player dressed for a date is still the player, not the girlfriend.
    EXPECT_EQ(FigureLook::roleOf("Date Dress", "Player", true), FigureRole::Civilian);
    EXPECT_EQ(FigureLook::roleOf("Prisoner Striped", "Player", true), FigureRole::Prisoner);
    EXPECT_FALSE(FigureLook::of("Date Dress", {0.54f, 0.12f, 0.24f, 1}, "Player", true).dress);

    const Color orange{0.88f, 0.44f, 0.11f, 1};
    const FigureLook prisoner = FigureLook::of("Prisoner Orange", orange, "Player");
    const FigureLook guard = FigureLook::of("Guard Grey", {0.42f, 0.44f, 0.45f, 1}, "Guard 1");
    const FigureLook police = FigureLook::of("Police Blue", {0.12f, 0.18f, 0.42f, 1}, "Officer");
    EXPECT_EQ(prisoner.top, orange) << "the prisoner wears the material's orange";
    EXPECT_GT(guard.top.b, guard.top.r + 0.1f) << "guards in navy";
    EXPECT_TRUE(guard.cap);
    EXPECT_TRUE(police.cap);
    EXPECT_GT(posed(FigureMove::Idle, 0, guard).parts().size(), posed(FigureMove::Idle, 0, prisoner).parts().size())
        << "the cap and belt are parts of their own";
    // Two civilians of one material are not the same person.
    const FigureLook a = FigureLook::of("Civilian Blue", {0.18f, 0.31f, 0.56f, 1}, "Guest 1");
    const FigureLook b = FigureLook::of("Civilian Blue", {0.18f, 0.31f, 0.56f, 1}, "Ray");
    EXPECT_FALSE(a.top == b.top && a.legs == b.legs && a.skin == b.skin && a.hair == b.hair);
}

TEST(FigureModel, AStruckFigureFlashesWhite) {
    FigureModel m;
    FigurePose p;
    p.flash = 1;
    m.pose(p, FigureLook::of("Guard Grey", {}, "Guard"));
    for (const FigurePart& part : m.parts()) EXPECT_EQ(part.color, (Color{1, 1, 1, 1}));
}

TEST(VehicleModel, FrontWheelsSteerAndAllWheelsRoll) {
    VehicleModel car;
    car.pose({false, 0, 0}, {0, 0.75f, 0}, {2, 1.5f, 4.5f}, {0.7f, 0.1f, 0.1f, 1});
    const Quat straight = car.frontRightWheel();
    EXPECT_GE(car.parts().size(), 12u) << "body, cabin, roof, pillars, four wheels and their hubs, lights";
    car.pose({false, 25, 0}, {0, 0.75f, 0}, {2, 1.5f, 4.5f}, {0.7f, 0.1f, 0.1f, 1});
    EXPECT_NEAR(angleBetween(straight, car.frontRightWheel()), 25, 1);
    car.pose({false, 0, 90}, {0, 0.75f, 0}, {2, 1.5f, 4.5f}, {0.7f, 0.1f, 0.1f, 1});
    EXPECT_NEAR(angleBetween(straight, car.frontRightWheel()), 90, 1);
    VehicleModel bike;
    bike.pose({true, 0, 0}, {0, 0.6f, 0}, {0.6f, 1.2f, 2}, {0.1f, 0.1f, 0.1f, 1});
    EXPECT_LT(bike.parts().size(), car.parts().size());
}

// ---- the font --------------------------------------------------------------------------------

TEST(WindowFont, TheDejaVuFileIsTakenAndAnUnusableOneFallsBackWithOneLine) {
    const fs::path scratch = fs::temp_directory_path() / ("cellblock-font-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::ofstream(scratch / "notes.ttf") << "not a font at all";
    struct Case {
        fs::path file;
        bool taken;
    };
    const Case cases[] = {{WidgetPainter::kFontFile, true},
                          {scratch / "missing.ttf", false},
                          {scratch / "notes.ttf", false},
                          {scratch, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        ImFontAtlas atlas;
        WidgetPainter painter;
        LogCapture log;
        EXPECT_EQ(painter.loadFont(atlas, c.file, 30), c.taken);
        ASSERT_EQ(atlas.Fonts.Size, 1) << "a font to paint with either way";
        EXPECT_EQ(log.count("window font"), c.taken ? 0u : 1u);
        if (!c.taken) {
            EXPECT_TRUE(log.contains(c.file.string()));
        }
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
        EXPECT_TRUE(pixels && w > 0 && h > 0) << "the atlas builds";
    }
    fs::remove_all(scratch);
}

// ---- the world in the window ---------------------------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture load(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

template <typename F> std::size_t pixelsWhere(const Picture& p, F test) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        if (test(static_cast<int>(p.rgb[i]), static_cast<int>(p.rgb[i + 1]), static_cast<int>(p.rgb[i + 2]))) ++n;
    return n;
}

class WorldPicture : public ::testing::Test {
protected:
    void SetUp() override {
        opening_ = GameHost::open(GameHostSettings{});
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str() << opening_.storeRefusal;
        WindowSettings ws;
        ws.audio = false;
        std::string why;
        window_ = GameWindow::open(ws, why);
        if (!window_) {
            if (why.rfind("no display", 0) == 0) GTEST_SKIP() << "no display server could be started (" << why << ")";
            FAIL() << why;
        }
        ASSERT_TRUE(opening_.host->start());
        engine().prefs().setInt("agree", 1);
    }
    void TearDown() override {
        std::error_code ec;
        if (!std::getenv("CELLBLOCK_SCREENSHOTS")) fs::remove_all(scratch(), ec);
    }
    static fs::path scratch() {
        return fs::temp_directory_path() / ("cellblock-world-test-" + std::to_string(::getpid()));
    }
    Engine& engine() { return opening_.host->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) window_->frame(engine());
    }
    Picture shot(const std::string& name) {
        const char* dir = std::getenv("CELLBLOCK_SCREENSHOTS");
        const fs::path file = (dir ? fs::path(dir) : scratch()) / (name + ".png");
        window_->draw(engine());
        EXPECT_EQ(window_->capture(file), "");
        window_->present();
        return load(file);
    }
    void playStory(int level) {
        engine().prefs().setInt("ModeNumber", level >= 12 ? 2 : 1);
        GlobalScripts::CurrLevelIndex = level;
        ASSERT_TRUE(engine().scenes().loadNow("Story"));
        frames(2);
        if (SceneObject* ok = engine().scene().find("/Canvas/ObjectivePanel/Ok"))
            if (Button* b = ok->getComponent<Button>()) b->click();
        if (auto* director = engine().scene().findFirst<My_Game_Manager>(true)) director->ResumeBtn();
    }
    void playEscape(int level) {
        engine().prefs().setInt("ModeNumber", 1);
        GlobalScripts::CurrLevelIndex = level;
        ASSERT_TRUE(engine().scenes().loadNow("Escape"));
        frames(2);
        if (auto* director = engine().scene().findFirst<My_Game_Manager1>(true)) director->OnObjectiveOk();
    }

    GameHostOpening opening_;
    std::unique_ptr<GameWindow> window_;
};

TEST_F(WorldPicture, AStoryFightShowsThePlayerAndTheGuardsAsFiguresInTheirColours) {
    playStory(9);  // three guards come at the player
    frames(40);
    const Picture p = shot("story-fight");
    EXPECT_GE(window_->world().figuresDrawn(), 4) << "the player and three guards";
    EXPECT_TRUE(window_->world().poseOf(engine().scene().find("/Player"))) << "the player is a figure";
    // The guards' navy is on screen, not a few stray pixels (nothing of the screen's own is navy).
    EXPECT_GT(pixelsWhere(p, [](int r, int g, int b) { return b > r + 25 && b > g + 10 && r < 100 && b < 160; }), 300u);
}

TEST_F(WorldPicture, TheAmbushShowsAllSevenOfTheGang) {
    playStory(16);
    frames(120);
    SceneObject* gang = engine().scene().find("/Levels/Level 16/Ambushers");
    ASSERT_TRUE(gang);
    gang->setActive(true);
    SceneObject* rest = engine().scene().find("/Levels/Level 16/Ambushers/Second Wave");
    ASSERT_TRUE(rest);
    rest->setActive(true);
    frames(60);
    shot("story-ambush");
    EXPECT_GE(window_->world().figuresDrawn(), 8) << "the player and the seven";
}

TEST_F(WorldPicture, APunchThrowsThePlayersArmForTheFistsLiveTime) {
    playStory(9);
    frames(5);
    SceneObject* player = engine().scene().find("/Player");
    ASSERT_TRUE(player);
    PlayerPunch* punch = player->getComponent<PlayerPunch>();
    ASSERT_TRUE(punch);
    ASSERT_TRUE(punch->punch());
    frames(1);
    const FigurePose* pose = window_->world().poseOf(player);
    ASSERT_TRUE(pose) << "the player is drawn";
    EXPECT_EQ(pose->move, FigureMove::Punch);
    EXPECT_TRUE(punch->striking());
    shot("story-punch");
    frames(60);
    pose = window_->world().poseOf(player);
    ASSERT_TRUE(pose);
    EXPECT_NE(pose->move, FigureMove::Punch) << "the arm comes back once the strike is over";
}

TEST_F(WorldPicture, TheGuidesTargetCarriesABeamOverIt) {
    playStory(2);  // the guide leads to the docks
    for (int i = 0; i < 400 && !window_->world().targetMarked(); ++i) window_->frame(engine());
    const Picture p = shot("story-guide");
    EXPECT_TRUE(window_->world().targetMarked()) << "the destination of the guide is marked";
    EXPECT_GT(pixelsWhere(p, [](int r, int g, int b) { return r > 200 && g > 120 && b < 120; }), 200u)
        << "the beam's and the arrows' light";
}

TEST_F(WorldPicture, TheEscapeYardShowsItsArmedGuardsAsFigures) {
    playEscape(8);
    frames(40);
    // Seen from behind the player and above, whichever camera the level has.
    SceneObject* player = engine().scene().find("/Player");
    SceneObject* camera = engine().scene().find("/Main Camera");
    ASSERT_TRUE(player && camera);
    const Transform& p = player->transform();
    camera->transform().setPosition(p.position() - p.forward() * 6.0f + Vec3{0, 4.0f, 0});
    camera->transform().setRotation(
        Quat::lookRotation(p.position() + p.forward() * 6.0f - camera->transform().position()));
    shot("escape-yard");
    EXPECT_GE(window_->world().figuresDrawn(), 3) << "the player, the two armed guards and the brawler";
}

}  // namespace
}  // namespace cb
