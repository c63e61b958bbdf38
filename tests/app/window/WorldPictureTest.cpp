// What the world looks like in the window: characters are posed figures in their roles' colours,
// a punch throws the arm for the fist's live time, the guide's target carries a beam, and the
// widgets' font falls back to the built-in one, with one line, when its file cannot be used.
// The figure model itself is measured without a window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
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
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Button.h"

#include "tests/app/window/WindowTestSupport.h"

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
        {"Prisoner Orange", "Player", FigureRole::Prisoner},
        {"Prisoner Striped", "Sam", FigureRole::Prisoner},
        {"Guard Grey", "Guard 1", FigureRole::Guard},
        {"Police Blue", "Officer", FigureRole::Police},
        {"Civilian Blue", "Ray", FigureRole::Civilian},
        {"Date Dress", "Guest 1", FigureRole::Girlfriend},
        {"", "Girlfriend", FigureRole::Girlfriend},
        {"Civilian Blue", "Boss", FigureRole::Boss},
        {"Guard Grey", "Gang Member", FigureRole::Gang},
        {"Guard Grey", "Ambusher 3", FigureRole::Gang},
        // The gang, the civilians and the boss in materials of their own.
        {"Gang Black", "Gangster 1", FigureRole::Gang},
        {"Kitchen Gang", "Cook 1", FigureRole::Gang},
        {"Civilian Green", "Friend", FigureRole::Civilian},
        {"Boss Suit", "Boss", FigureRole::Boss},
        {"Date Dress", "Girlfriend", FigureRole::Girlfriend},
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

// How far the parts of the figure's middle (between the hips and the shoulders) reach out to its
// right (x) and its front (z), standing.
Vec3 girth(const FigureModel& m) {
    Vec3 most{0, 0, 0};
    for (const FigurePart& p : m.parts()) {
        if (p.centre.y < 0.85f || p.centre.y > 1.45f) continue;
        const Vec3 half = p.size * 0.5f;
        most.x = std::max(most.x, p.centre.x + half.x);
        most.z = std::max(most.z, p.centre.z + half.z);
    }
    return most;
}

TEST(FigureModel, TheBossIsAHeavierManInASuitAndTheKitchenGangWearsAprons) {
    const Color suit{0.9f, 0.87f, 0.8f, 1};
    const FigureLook boss = FigureLook::of("Boss Suit", suit, "Boss");
    EXPECT_EQ(boss.top, suit) << "his suit is his material's colour";
    // Against every build a prisoner may have, the boss stands wider and his front further out
    // (the belly, the jacket), with parts a prisoner has none of.
    const FigureModel bossFigure = posed(FigureMove::Idle, 0, boss);
    for (const char* name : {"Player", "Sam", "Cellmate", "Guest 2", "Prisoner 9"}) {
        const FigureLook prisoner = FigureLook::of("Prisoner Orange", {0.88f, 0.44f, 0.11f, 1}, name);
        const FigureModel prisonerFigure = posed(FigureMove::Idle, 0, prisoner);
        EXPECT_GT(girth(bossFigure).x, girth(prisonerFigure).x + 0.03f) << name;
        EXPECT_GT(girth(bossFigure).z, girth(prisonerFigure).z + 0.08f) << name;
        EXPECT_GE(bossFigure.parts().size(), prisonerFigure.parts().size() + 4) << name;
    }
    // The kitchen gang is the gang (black and red) with a white apron over it; the yard's is not.
    const FigureLook cook = FigureLook::of("Kitchen Gang", {0.13f, 0.13f, 0.14f, 1}, "Cook 1");
    const FigureLook gangster = FigureLook::of("Gang Black", {0.11f, 0.11f, 0.12f, 1}, "Gangster 1");
    EXPECT_TRUE(cook.apron);
    EXPECT_FALSE(gangster.apron);
    EXPECT_EQ(cook.top, gangster.top);
    auto whiteParts = [](const FigureModel& m) {
        int n = 0;
        for (const FigurePart& p : m.parts()) n += p.color.r > 0.85f && p.color.g > 0.85f && p.color.b > 0.85f;
        return n;
    };
    EXPECT_EQ(whiteParts(posed(FigureMove::Idle, 0, cook)), 2);
    EXPECT_EQ(whiteParts(posed(FigureMove::Idle, 0, gangster)), 0);
}

// Every figure of the shipped game: the role its material says is the role its name says, where
// both say one; the girlfriend's dress and the boss's suit are worn by them alone. So no gang
// member or civilian is dressed as a guard, a prisoner or her.
TEST(FigureLook, EveryFigureInTheGameWearsAMaterialOfItsOwnRole) {
    LogCapture quiet;
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    ASSERT_TRUE(opening.host && opening.host->start()) << opening.contentErrors.str();
    Engine& engine = opening.host->engine();
    auto figureName = [](const SceneObject& o) {
        // A body's own object is named for its part ("Body", a cut scene's "Person"); the person is
        // the first one up named otherwise.
        const SceneObject* at = &o;
        while (at->parent() && (at->name() == "Body" || at->name() == "Person" || at->name() == "Hat"))
            at = at->parent();
        return std::string(at->name());
    };
    auto isPlayer = [](const SceneObject& o) {
        for (const SceneObject* at = &o; at; at = at->parent())
            if (at->compareTag("Player")) return true;
        return false;
    };
    for (const char* scene : {"Story", "Escape"}) {
        ASSERT_TRUE(engine.scenes().loadNow(scene)) << scene;
        int figures = 0;
        engine.scene().forEachObject([&](SceneObject& o) {
            const auto* body = o.getComponent<SkinnedMeshRenderer>();
            if (!body || isPlayer(o)) return true;
            ++figures;
            const std::string material = body->material().name;
            const std::string name = figureName(o);
            const FigureRole byMaterial = FigureLook::roleOf(material, "");
            const FigureRole byName = FigureLook::roleOf("", name);
            if (byMaterial != FigureRole::Civilian && byName != FigureRole::Civilian) {
                EXPECT_EQ(byMaterial, byName) << o.path() << " wears \"" << material << "\"";
            }
            if (byMaterial == FigureRole::Girlfriend) {
                EXPECT_TRUE(name == "Girlfriend" || name == "Her") << o.path() << " wears her dress";
            }
            if (byMaterial == FigureRole::Boss) {
                EXPECT_EQ(byName, FigureRole::Boss) << o.path() << " wears the boss's suit";
            }
            return true;
        });
        EXPECT_GT(figures, 10) << scene;
    }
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

using windowtest::Picture;
using windowtest::pixelsWhere;

class WorldPicture : public ::testing::Test {
protected:
    void SetUp() override {
        opening_ = GameHost::open(GameHostSettings{});
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str() << opening_.storeRefusal;
        WindowSettings ws;
        ws.audio = false;
        windowtest::TestWindow opened = windowtest::openTestWindow(ws);
        if (!opened.skip.empty()) GTEST_SKIP() << opened.skip;
        window_ = std::move(opened.window);
        ASSERT_TRUE(window_) << opened.failure;
        ASSERT_TRUE(opening_.host->start());
        engine().prefs().setInt("agree", 1);
    }
    void TearDown() override {
        std::error_code ec;
        if (!windowtest::keepPictures()) fs::remove_all(scratch(), ec);
    }
    static fs::path scratch() {
        return fs::temp_directory_path() / ("cellblock-world-test-" + std::to_string(::getpid()));
    }
    Engine& engine() { return opening_.host->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) window_->frame(engine());
    }
    Picture shot(const std::string& name) {
        const fs::path file = windowtest::pictureFolder(scratch()) / (name + ".png");
        window_->draw(engine());
        EXPECT_EQ(window_->capture(file), "");
        window_->present();
        return windowtest::loadPicture(file);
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

TEST_F(WorldPicture, TheMotorbikeIsABikeNotAGreyBoxAndIsNotTakenForACar) {
    playStory(0);
    frames(30);
    shot("story-bike");
    const SceneObject* bike = engine().scene().find("/Motorbike");
    ASSERT_TRUE(bike);
    const Vec3 at = bike->transform().position();
    int cars = 0;
    for (const Vec3& c : window_->world().carsDrawn()) {
        ++cars;
        EXPECT_GT(std::hypot(c.x - at.x, c.z - at.z), 0.5f) << "the bike is reported as a car";
    }
    EXPECT_GE(cars, 1) << "the player's car";
    EXPECT_EQ(window_->world().vehiclesDrawn(), cars + 1) << "the bike is drawn as a vehicle, from its lean body";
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
