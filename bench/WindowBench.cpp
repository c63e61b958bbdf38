// Frames per second of the window on this machine's renderer (under Xvfb, Mesa's software
// renderer): the main menu, the shop, and the busiest scenes there are, drawn N frames each off screen with
// the game running. The counter "fps" is what a player would see with no display rate to wait for;
// "draw_allocs" counts the heap allocations of drawing a steady frame (the world, its figures and
// the widgets, without the game's own frame), which should be 0; "allocs" those of a whole frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/GameHost.h"
#include "app/window/GameWindow.h"
#include "bench/AllocationCounter.h"
#include "mission/GlobalScripts.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

namespace cb {
namespace {

// `level` >= 0: the gameplay scene is loaded for that level, as the level panel loads it.
// `show`, when given, is a group switched on once the level plays (the ambush's seven fighters).
void renderScene(benchmark::State& state, const char* scene, int level = -1, const char* show = nullptr) {
    LogCapture quiet;
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    if (!opening.host || !opening.host->start()) {
        state.SkipWithError("the content does not open");
        return;
    }
    WindowSettings settings;
    settings.audio = false;
    settings.vsync = false;
    std::string why;
    auto window = GameWindow::open(settings, why);
    if (!window) {
        state.SkipWithError(why.c_str());
        return;
    }
    Engine& engine = opening.host->engine();
    if (level >= 0) {
        engine.prefs().setInt("agree", 1);
        engine.prefs().setInt("ModeNumber", level >= 12 && std::string(scene) == "Story" ? 2 : 1);
        GlobalScripts::CurrLevelIndex = level;
    }
    if (!engine.scenes().loadNow(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    for (int i = 0; i < 10; ++i) window->frame(engine);  // shaders compiled, fonts uploaded
    if (level >= 0) {
        // Past the level's opening (its mission text typed out), into play.
        for (int i = 0; i < 120; ++i) window->frame(engine);
        if (SceneObject* ok = engine.scene().find("/Canvas/ObjectivePanel/Ok"))
            if (Button* b = ok->getComponent<Button>()) b->click();
        if (auto* director = engine.scene().findFirst<My_Game_Manager>(true)) director->ResumeBtn();
        if (auto* director = engine.scene().findFirst<My_Game_Manager1>(true)) director->OnObjectiveOk();
        if (SceneObject* group = show ? engine.scene().find(show) : nullptr) group->setActive(true);
        for (int i = 0; i < 120; ++i) window->frame(engine);
    }
    const std::uint64_t beforeDraw = allocationCount();
    for (int i = 0; i < 20; ++i) {
        window->draw(engine);
        window->present();
    }
    state.counters["draw_allocs"] = static_cast<double>(allocationCount() - beforeDraw) / 20.0;
    std::int64_t frames = 0;
    const std::uint64_t before = allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        window->frame(engine);
        ++frames;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = static_cast<double>(frames) / seconds;
    state.counters["draws"] = window->sceneDraws();
    state.counters["allocs"] = static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
    state.counters["figures"] = window->world().figuresDrawn();
}

void BM_WindowMainMenu(benchmark::State& state) { renderScene(state, "MyMainMenu"); }
void BM_WindowShop(benchmark::State& state) { renderScene(state, "MyPlayerSelection"); }
void BM_WindowLevel(benchmark::State& state) { renderScene(state, "RollingBall"); }
// The busiest levels: the story's ambush (seven fighters, the car) and the escape's yard with
// its armed guards.
void BM_WindowStoryLevel16(benchmark::State& state) { renderScene(state, "Story", 16, "/Levels/Level 16/Ambushers"); }
void BM_WindowEscapeLevel8(benchmark::State& state) { renderScene(state, "Escape", 8); }
// The fight in the yard (three guards on the player) and the escape's push-ups in the yard.
void BM_WindowStoryLevel9(benchmark::State& state) { renderScene(state, "Story", 9); }
void BM_WindowEscapeLevel6(benchmark::State& state) { renderScene(state, "Escape", 6); }
BENCHMARK(BM_WindowMainMenu)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowShop)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowLevel)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStoryLevel16)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowEscapeLevel8)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStoryLevel9)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowEscapeLevel6)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cb
