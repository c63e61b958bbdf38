// Front-end scenes: loading the character selection from its file through the content library
// (read, check, build, creation and start passes), against reading and parsing the same file
// as bare JSON in the same run.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench/AllocationCounter.h"
#include "bench/BenchHost.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {
namespace {

void scene_load_player_selection(benchmark::State& state) {
    LogCapture quiet;
    auto host = openBenchHost(state);
    if (!host) return;
    Engine& engine = host->engine();
    for (auto _ : state) {
        if (!engine.scenes().loadNow("MyPlayerSelection")) {
            state.SkipWithError("MyPlayerSelection did not load");
            return;
        }
    }
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
}
BENCHMARK(scene_load_player_selection)->Name("scene_load/MyPlayerSelection")->Unit(benchmark::kMicrosecond);

void json_parse_player_selection(benchmark::State& state) {
    const auto path = ContentLibrary::defaultRoot() / "scenes/MyPlayerSelection.json";
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        benchmark::DoNotOptimize(nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true));
    }
}
BENCHMARK(json_parse_player_selection)->Name("json_parse/MyPlayerSelection")->Unit(benchmark::kMicrosecond);

// A front-end screen left running (music playing, labels updated, typed texts done): what a
// frame of real game logic allocates once everything has settled.
void steady_frame_scene(benchmark::State& state, const char* sceneName) {
    LogCapture quiet;
    auto host = openBenchHost(state);
    if (!host) return;
    Engine& engine = host->engine();
    engine.prefs().setInt("agree", 1);
    if (!engine.scenes().loadNow(sceneName)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (int i = 0; i < 600; ++i) engine.runFrame();  // ten seconds: typing and loading settle
    const std::uint64_t before = allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.runFrame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK_CAPTURE(steady_frame_scene, MyMainMenu, "MyMainMenu")->Name("steady_frame/MyMainMenu");
BENCHMARK_CAPTURE(steady_frame_scene, MyPlayerSelection, "MyPlayerSelection")->Name("steady_frame/MyPlayerSelection");

}  // namespace
}  // namespace cb
