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

// The window's other test program file holds the reader's implementation.
#include "tests/app/window/StbImage.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> pixels(const fs::path& file) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!data) return {};
    std::vector<unsigned char> out(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(data);
    return out;
}

double difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differ;
    return static_cast<double>(differ) / static_cast<double>(a.size() / 3);
}

TEST(LevelPlacesWindow, EveryLevelsPlaceIsOnScreen) {
    GameHostSettings settings;
    GameHostOpening opening = GameHost::open(settings);
    ASSERT_TRUE(opening.host) << opening.contentErrors.str() << opening.storeRefusal;
    WindowSettings ws;
    ws.audio = false;
    std::string why;
    std::unique_ptr<GameWindow> window = GameWindow::open(ws, why);
    if (!window) {
        if (why.rfind("no display", 0) == 0) GTEST_SKIP() << "no display server could be started (" << why << ")";
        FAIL() << why;
    }
    ASSERT_TRUE(opening.host->start());
    Engine& engine = opening.host->engine();
    const char* kept = std::getenv("CELLBLOCK_SCREENSHOTS");
    const fs::path folder =
        kept ? fs::path(kept) : fs::temp_directory_path() / ("cellblock-places-" + std::to_string(::getpid()));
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
        EXPECT_GT(difference(pixels(with), pixels(without)), 0.05) << name << ": its place is not on screen";
        if (!kept) fs::remove(without);
    }
    if (!kept) fs::remove_all(folder);
}

}  // namespace
}  // namespace cb
