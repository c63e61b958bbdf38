// The whole game played by the bot: game seconds simulated per wall-clock second, resident memory
// over 50 runs in one process, and the heap allocations of a steady frame in the busiest levels.
//
// The runs use the shipped walkthroughs once every level has one, and until then the small ones
// of the tests (which win each level at once, so they measure the front end and the loads more
// than play); CELLBLOCK_WALKTHROUGHS names another folder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScriptParser.h"
#include "bench/AllocationCounter.h"
#include "combat/FightingPed_AA.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/nav/NavMeshAgent.h"

namespace {

namespace fs = std::filesystem;

fs::path walkthroughFolder() {
    // Another folder on demand: a draft set of walkthroughs, or the shipped ones with a stand-in.
    if (const char* chosen = std::getenv("CELLBLOCK_WALKTHROUGHS"); chosen && *chosen) return chosen;
    const fs::path shipped = fs::path(CELLBLOCK_SOURCE_DIR) / "content/walkthroughs";
    for (int i = 0; i < 31; ++i) {
        const bool escape = i >= 21;
        if (!fs::exists(shipped / cb::walkthroughFileName(escape, escape ? i - 21 : i)))
            return fs::path(CELLBLOCK_SOURCE_DIR) / "tests/app/fixtures/walkthroughs";
    }
    return shipped;
}

struct NullStream : std::ostream {
    NullStream() : std::ostream(nullptr) {}
};

cb::AutoPlaySummary playOnce(const fs::path& folder) {
    cb::AutoPlayOptions options;
    options.walkthroughs = folder;
    NullStream out, err;
    return cb::autoplay(options, out, err);
}

// Three runs in one process: the first cuts each gameplay scene's navigation mesh once, the later
// ones find it cut (a player's session reloads levels the same way), so both are reported.
void autoplaySpeed(benchmark::State& state) {
    const fs::path folder = walkthroughFolder();
    double gameSeconds = 0, wallSeconds = 0, firstGame = 0, firstWall = 0;
    int won = 0;
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        const cb::AutoPlaySummary summary = playOnce(folder);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (firstWall == 0) {
            firstWall = wall;
            firstGame = summary.runSeconds;
        }
        wallSeconds += wall;
        gameSeconds += summary.runSeconds;
        won = summary.levelsWon;
        if (summary.exitCode != 0) {
            state.SkipWithError(("the autoplay over " + folder.string() + " did not win every level").c_str());
            return;
        }
    }
    state.counters["game_seconds_per_second"] = gameSeconds / wallSeconds;
    state.counters["first_run_game_seconds_per_second"] = firstGame / firstWall;
    if (wallSeconds > firstWall)
        state.counters["later_runs_game_seconds_per_second"] = (gameSeconds - firstGame) / (wallSeconds - firstWall);
    state.counters["game_seconds"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["levels_won"] = won;
    state.SetLabel(folder.string());
}
BENCHMARK(autoplaySpeed)->Name("autoplay/speed")->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void autoplaySoak(benchmark::State& state) {
    constexpr int kRuns = 50;
    const fs::path folder = walkthroughFolder();
    for (auto _ : state) {
        std::vector<double> resident;
        double trimmedFirst = 0, trimmedLast = 0;
        for (int run = 0; run < kRuns; ++run) {
            if (playOnce(folder).exitCode != 0) {
                state.SkipWithError("an autoplay did not win every level");
                return;
            }
            resident.push_back(residentMegabytes());
            // What the allocator keeps for later is told apart from what the game still holds.
            ::malloc_trim(0);
            const double trimmed = residentMegabytes();
            (run == 0 ? trimmedFirst : trimmedLast) = trimmed;
            std::fprintf(
                stderr,
                "autoplay/soak: run %d, resident %.1f MB, %.1f MB once the allocator gave back its free memory\n",
                run + 1, resident.back(), trimmed);
        }
        state.counters["rss_trimmed_after_first_mb"] = trimmedFirst;
        state.counters["rss_trimmed_after_last_mb"] = trimmedLast;
        double highest = resident[1];
        for (std::size_t i = 1; i < resident.size(); ++i) highest = std::max(highest, resident[i]);
        state.counters["rss_after_first_mb"] = resident.front();
        state.counters["rss_after_second_mb"] = resident[1];
        state.counters["rss_after_last_mb"] = resident.back();
        state.counters["rss_highest_after_second_mb"] = highest;
        state.counters["rss_growth_second_to_last_mb"] = resident.back() - resident[1];
    }
}
BENCHMARK(autoplaySoak)->Name("autoplay/soak")->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// A story level in play: loaded as the level panel loads it, its fighters all awake and the
// player among them, so that every fighter chases and punches, the car stands by and, in the
// levels that have it, the traffic drives. Frames after a few seconds of that are the steady ones.
// Arguments: the level, and 0 for the story or 1 for the escape.
void busyFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool escape = state.range(1) == 1;
    cb::GameHostOpening opening = cb::GameHost::open(cb::GameHostSettings{});
    if (!opening.host) {
        state.SkipWithError(opening.contentErrors.str().c_str());
        return;
    }
    cb::Engine& engine = opening.host->engine();
    // The guards would soon end the level; the player may not lose here, so they keep at it.
    if (escape) cb::FirstPersonHooks::of(engine).playerDied = [](cb::FirstPersonPlayer&) {};
    const std::string setup = "prefs set agree int 1\nprefs set ModeNumber int " +
                              std::string(level >= 12 && !escape ? "2" : "1") + "\nlevel " + std::to_string(level) +
                              "\nstart " + (escape ? "Escape" : "Story") + "\nframes 1\n" +
                              (escape ? "call My_Game_Manager1.OnObjectiveOk\nframes 1\n" : "");
    cb::scenario::ParseResult parsed = cb::scenario::parseScript(setup, "busy frame");
    cb::ScenarioRunner runner(engine, opening.host->prefs());
    if (cb::ScenarioResult r = runner.run(parsed.script); r.exitCode != 0) {
        state.SkipWithError(r.message.c_str());
        return;
    }
    // The scene holds every level's objects; this level's are under its own root.
    char root[32];
    std::snprintf(root, sizeof root, escape ? "/Levels/Level %d/" : "/Levels/Level %02d/", level);
    // Every character of the level walks on the navigation mesh: the fighters and the guards.
    std::vector<cb::NavMeshAgent*> agents, characters;
    engine.scene().findAll(agents, false);
    for (cb::NavMeshAgent* agent : agents)
        if (agent->object().path().starts_with(root)) characters.push_back(agent);
    std::vector<cb::FightingPed_AA*> fighters;
    cb::SceneObject* player = engine.scene().find("/Player");
    cb::SceneObject* among = nullptr;
    for (cb::NavMeshAgent* agent : characters) {
        for (cb::SceneObject* o = &agent->object(); o; o = o->parent())
            if (!o->activeSelf()) engine.setActive(*o, true);
        among = &agent->object();
        if (auto* fighter = among->getComponent<cb::FightingPed_AA>()) fighters.push_back(fighter);
    }
    if (player && among) player->transform().setPosition(among->transform().position());
    // Half a minute first: the level's opening (a cut scene, then the mission text typed out, which
    // builds its string as it goes) is over before the steady frames are counted.
    for (int f = 0; f < 1800; ++f) engine.runFrame();
    const std::uint64_t before = cb::allocationCount();

    for (auto _ : state) engine.runFrame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["characters"] = static_cast<double>(characters.size());
    state.counters["time_scale"] = engine.time().timeScale();
    state.counters["fighters"] = static_cast<double>(fighters.size());
    int chasing = 0;
    for (const cb::FightingPed_AA* fighter : fighters) chasing += fighter->distance < fighter->max_followdistance;
    state.counters["fighters_in_reach"] = chasing;
}
BENCHMARK(busyFrame)
    ->Name("busy_frame/allocs")
    ->Args({16, 0})
    ->Args({1, 0})
    ->Args({8, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
