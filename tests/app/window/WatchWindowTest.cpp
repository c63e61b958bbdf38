// play --watch: a level file changed under a watched window (a copy of the content) is played at
// once. A wall moved and a text changed rebuild the scene with the player where they stood; a
// broken file leaves the game running on the last good content with the problem, its file and
// pointer on screen until the file is mended. Saved progress never changes by a reload.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/GameHost.h"
#include "app/watch/ContentWatcher.h"
#include "app/window/GameWindow.h"
#include "app/window/WindowPlay.h"
#include "mission/GlobalScripts.h"
#include "mission/My_Game_Manager.h"
#include "platform/core/Engine.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "tests/app/window/WindowTestSupport.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

constexpr const char* kStory = "Uncle Ray needs a driver tonight. Take the car to his garage before midnight.";

class WatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(CELLBLOCK_SOURCE_DIR) / "content", copy_.root(), fs::copy_options::recursive);
        level_ = copy_.root() / "scenes/story/level-00.json";
        original_ = readAll(level_);
        // The yard gets a wall, the level's own, to be moved.
        write(wallAt("10, 1, 5"));
        GameHostSettings settings;
        settings.contentRoot = copy_.root();
        settings.prefs = std::make_shared<MemoryPrefStore>();
        opening_ = GameHost::open(settings);
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str();
        WindowSettings ws;
        ws.width = 960;
        ws.height = 540;
        ws.audio = false;
        windowtest::TestWindow opened = windowtest::openTestWindow(ws);
        if (!opened.skip.empty()) GTEST_SKIP() << opened.skip;
        window_ = std::move(opened.window);
        ASSERT_TRUE(window_) << opened.failure;
        engine().prefs().setInt("agree", 1);
        GlobalScripts::CurrLevelIndex = 0;
        ASSERT_TRUE(engine().scenes().loadNow("Story"));
        frames(2);
        engine().scene().findFirst<My_Game_Manager>(true)->OnObjectiveOk();
        engine().scene().findFirst<My_Game_Manager>(true)->ResumeBtn();
        frames(5);
        watcher_ = std::make_unique<ContentWatcher>(engine(), copy_.root());
    }
    Engine& engine() { return opening_.host->engine(); }
    // Frames as the window plays them, the watcher looked at after each draw.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window_->poll(engine()));
            window_->step(engine(), engine().settings().frameDelta);
            window_->draw(engine());
            window_->present();
            if (watcher_) showWatched(*window_, engine(), *watcher_);
        }
    }
    std::string wallAt(const std::string& position) {
        std::string text = original_;
        replace(text, R"({"name": "Start", "position": [0, 0, 0], "rotation": [0, 30, 0]},)",
                R"({"name": "Start", "position": [0, 0, 0], "rotation": [0, 30, 0]},
      {"name": "Yard Wall", "position": [)" +
                    position + R"(], "components": [{"class": "BoxCollider", "size": [6, 2, 0.5]}]},)");
        return text;
    }
    void write(const std::string& text) {
        std::ofstream(level_, std::ios::binary | std::ios::trunc) << text;
        // A later time than any before, whatever the clock's grain: the change is seen.
        static int bump = 0;
        fs::last_write_time(level_, fs::file_time_type::clock::now() + std::chrono::seconds(++bump));
    }
    // Saves a change and lets the window play until the watcher has looked (it looks at most
    // four times a second).
    void save(const std::string& text) {
        write(text);
        const auto until = std::chrono::steady_clock::now() + ContentWatcher::kLookEvery * 2;
        while (std::chrono::steady_clock::now() < until) frames(1);
    }
    Vec3 wall() { return engine().scene().find("/Levels/Level 00/Yard Wall")->transform().position(); }
    SceneObject& player() { return *engine().scene().find("/Player"); }

    test::ContentFolder copy_;
    fs::path level_;
    std::string original_;
    GameHostOpening opening_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<ContentWatcher> watcher_;
};

TEST_F(WatchWindowTest, ChangesArePlayedWhereThePlayerStoodAndABrokenFileWaitsToBeMended) {
    ASSERT_EQ(engine().scene().name(), "Story");
    const Vec3 before = wall();
    // The player walks off the start and turns; the game runs at half speed.
    player().transform().setPosition(player().transform().position() + Vec3{3, 0, 4});
    player().transform().setEulerAngles({0, 120, 0});
    engine().time().setTimeScale(0.5f);
    frames(3);
    const Vec3 stood = player().transform().position();
    const Quat facing = player().transform().rotation();
    const auto progress = engine().prefs().entries();

    // A wall moved.
    save(wallAt("14, 1, 5"));
    EXPECT_EQ(watcher_->reloads(), 1) << watcher_->notice();
    EXPECT_FALSE(watcher_->broken());
    EXPECT_EQ(engine().scene().name(), "Story");
    EXPECT_NEAR(wall().x - before.x, 4.0f, 1e-3f) << "the wall stands where the file now puts it";
    EXPECT_LT(distance(player().transform().position(), stood), 0.3f) << "the player is put back";
    EXPECT_GT(dot(player().transform().rotation() * Vec3{0, 0, 1}, facing * Vec3{0, 0, 1}), 0.99f) << "facing";
    EXPECT_FLOAT_EQ(engine().time().timeScale(), 0.5f);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0);
    EXPECT_TRUE(engine().scene().find("/Levels/Level 00")->activeSelf()) << "the level is shown again";
    EXPECT_NE(watcher_->notice().find("content reloaded"), std::string::npos);
    EXPECT_EQ(engine().prefs().entries(), progress) << "a reload is no progress";

    // A text changed.
    std::string retold = wallAt("14, 1, 5");
    replace(retold, kStory, "Ray wants the car at the garage by midnight.");
    save(retold);
    EXPECT_EQ(watcher_->reloads(), 2) << watcher_->notice();
    const auto* director = engine().scene().findFirst<My_Game_Manager>(true);
    ASSERT_TRUE(director);
    ASSERT_FALSE(director->storyOfLevel.empty());
    EXPECT_EQ(director->storyOfLevel[0], "Ray wants the car at the garage by midnight.");
    EXPECT_LT(distance(player().transform().position(), stood), 0.3f);

    // A broken file: a component of no class there is. The game goes on with what it had.
    std::string broken = retold;
    replace(broken, R"("components": [{"class": "BoxCollider", "size": [6, 2, 0.5]}])",
            R"("components": [{"class": "NoSuchWall"}])");
    const SceneObject* standing = &player();
    const std::uint64_t frame = engine().time().frameCount();
    save(broken);
    EXPECT_TRUE(watcher_->broken());
    EXPECT_EQ(watcher_->reloads(), 2);
    EXPECT_NE(watcher_->notice().find("scenes/story/level-00.json: /objects/0/children/1/components/0"),
              std::string::npos)
        << watcher_->notice();
    EXPECT_NE(watcher_->notice().find("NoSuchWall"), std::string::npos) << watcher_->notice();
    EXPECT_EQ(&player(), standing) << "the scene was not built again";
    EXPECT_NEAR(wall().x - before.x, 4.0f, 1e-3f);
    frames(20);
    EXPECT_GT(engine().time().frameCount(), frame + 20) << "the game kept running";
    EXPECT_TRUE(watcher_->broken()) << "the problem stays shown until mended";
    if (const char* dir = std::getenv("CELLBLOCK_SCREENSHOTS")) {
        window_->draw(engine());
        EXPECT_EQ(window_->capture(fs::path(dir) / "watch-problem.png"), "");
        window_->present();
    }

    // Mended, with the wall back where it began.
    save(wallAt("10, 1, 5"));
    EXPECT_FALSE(watcher_->broken());
    EXPECT_EQ(watcher_->reloads(), 3);
    EXPECT_EQ(watcher_->notice().find("problem"), std::string::npos) << watcher_->notice();
    EXPECT_NEAR(wall().x, before.x, 1e-3f);
    EXPECT_EQ(engine().prefs().entries(), progress);
}

// A content folder that goes away keeps the game on what it had, and says so once.
TEST_F(WatchWindowTest, AVanishedContentFolderKeepsTheLastGoodContent) {
    const fs::path moved = copy_.root().string() + "-moved";
    fs::rename(copy_.root(), moved);
    const SceneObject* standing = &player();
    frames(1);
    std::this_thread::sleep_for(ContentWatcher::kLookEvery * 2);
    frames(2);
    EXPECT_NE(watcher_->notice().find("is gone; playing on with the last good content"), std::string::npos)
        << watcher_->notice();
    EXPECT_EQ(&player(), standing);
    EXPECT_EQ(engine().scene().name(), "Story");
    fs::rename(moved, copy_.root());
    std::this_thread::sleep_for(ContentWatcher::kLookEvery * 2);
    frames(2);
    EXPECT_EQ(watcher_->notice(), "") << "back, and unchanged";
    EXPECT_EQ(watcher_->reloads(), 0);
}

}  // namespace
}  // namespace cb
