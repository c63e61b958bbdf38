// Every level stands in a place a person sees: drawn through the camera of the level's first
// moments, each level's picture differs from the same moment with its place taken away, so the
// walls, fences, buildings and water are on screen and not hidden under the ground or behind the
// camera. The pictures are kept under CELLBLOCK_SCREENSHOTS (as "place-story-05.png").

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameHost.h"
#include "app/window/GameWindow.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionDirector.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/timeline/CutScene.h"

#include "tests/app/window/WindowTestSupport.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

TEST(LevelPlacesWindow, EveryLevelsPlaceIsOnScreen) {
    GameHostSettings settings;
    GameHostOpening opening = GameHost::open(settings);
    ASSERT_TRUE(opening.host) << opening.contentErrors.str() << opening.storeRefusal;
    WindowSettings ws;
    ws.audio = false;
    windowtest::TestWindow opened = windowtest::openTestWindow(ws);
    if (!opened.skip.empty()) GTEST_SKIP() << opened.skip;
    std::unique_ptr<GameWindow> window = std::move(opened.window);
    ASSERT_TRUE(window) << opened.failure;
    ASSERT_TRUE(opening.host->start());
    Engine& engine = opening.host->engine();
    const bool kept = windowtest::keepPictures();
    const fs::path folder =
        windowtest::pictureFolder(fs::temp_directory_path() / ("cellblock-places-" + std::to_string(::getpid())));
    fs::create_directories(folder);

    struct Level {
        const char* scene;
        int mode, index;
    };
    std::vector<Level> levels;
    for (int i = 0; i <= 20; ++i) levels.push_back({"Story", 1, i});
    for (int i = 0; i <= 9; ++i) levels.push_back({"Escape", 2, i});
    for (const Level& l : levels) {
        const std::string name = std::string(l.scene == std::string("Story") ? "story-" : "escape-") +
                                 (l.scene == std::string("Story") && l.index < 10 ? "0" : "") + std::to_string(l.index);
        engine.prefs().setInt("ModeNumber", l.mode);
        GlobalScripts::CurrLevelIndex = l.index;
        ASSERT_TRUE(engine.scenes().loadNow(l.scene)) << name;
        for (int i = 0; i < 3; ++i) window->frame(engine);
        // Past the mission text: the player's own view of the place.
        if (MissionDirector* director = MissionDirector::ofScene(engine)) director->OnObjectiveOk();
        for (int i = 0; i < 8; ++i) window->frame(engine);
        // An opening cut scene is seen through its own shots; the place is judged from the player's.
        std::vector<CutScene*> scenes;
        engine.scene().findAll(scenes, true);
        for (CutScene* scene : scenes)
            if (scene->playing()) scene->Skip();
        for (int i = 0; i < 4; ++i) window->frame(engine);
        MissionDirector* director = MissionDirector::ofScene(engine);
        ASSERT_NE(director, nullptr) << name;
        SceneObject* group = director->Levels.at(static_cast<std::size_t>(l.index)).get();
        ASSERT_NE(group, nullptr) << name;
        SceneObject* place = group->find("Place");
        ASSERT_NE(place, nullptr) << name << " has no place";

        const fs::path with = folder / ("place-" + name + ".png"), without = folder / ("bare-" + name + ".png");
        window->draw(engine);
        ASSERT_EQ(window->capture(with), "") << name;
        window->present();
        place->setActive(false);
        window->draw(engine);
        ASSERT_EQ(window->capture(without), "") << name;
        window->present();
        place->setActive(true);
        EXPECT_GT(windowtest::difference(windowtest::loadPicture(with), windowtest::loadPicture(without)), 0.05)
            << name << ": its place is not on screen";
        if (!kept) fs::remove(without);
    }
    if (!kept) fs::remove_all(folder);
}

}  // namespace
}  // namespace cb
