// The explorer's pace: runs per wall-clock second, over one level with a drive and over a few
// levels of each campaign (fights, tap tasks, dialogues), with the wandering and the finish each
// run plays. Run on demand: `build/bench/cellblock_bench --benchmark_filter=explore`.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/explore/Explorer.h"

namespace {

struct NullStream : std::ostream {
    NullStream() : std::ostream(nullptr) {}
};

void exploreRuns(benchmark::State& state, std::vector<std::string> levels) {
    cb::ExploreOptions options;
    options.contentRoot = std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content";
    options.levels = std::move(levels);
    options.runs = 4;
    double wall = 0;
    int runs = 0, restarts = 0;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        options.seed = seed++;
        NullStream out, err;
        const auto began = std::chrono::steady_clock::now();
        const cb::ExploreReport report = cb::explore(options, out, err);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        runs += report.runs;
        restarts += report.restarts;
    }
    state.counters["runs_per_second"] = runs / wall;
    state.counters["restarts_per_run"] = runs ? static_cast<double>(restarts) / runs : 0.0;
}

BENCHMARK_CAPTURE(exploreRuns, drive, std::vector<std::string>{"story-13"})
    ->Name("explore/runs_per_second/drive")
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK_CAPTURE(exploreRuns, mixed,
                  std::vector<std::string>{"story-01", "story-07", "story-13", "escape-5", "escape-6", "escape-7"})
    ->Name("explore/runs_per_second/mixed")
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
