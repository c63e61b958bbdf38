// Level objects and fights in whole engine frames: a guide-arrow refresh along a 25-corner path
// against Detour's bare path query, one checkpoint entry through the physics layer, and a frame
// with 50 fighters chasing the player against an empty frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/AllocationCounter.h"
#include "combat/FightingPed_AA.h"
#include "level/CheckPoints.h"
#include "level/ZOLM_PathDestination.h"
#include "level/ZOLM_PathFinding.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using cb::Vec3;
constexpr double kFrame = 1.0 / 60.0;

// A content folder of its own with the one template the guide needs, removed at the end.
struct ArrowContent {
    // Stays empty when no folder could be made, and the destructor then removes nothing.
    std::filesystem::path root;
    // Still null when the folder could not be made, so guideArrowsRefresh checks it before it
    // builds anything and skips with the text in errors.
    std::unique_ptr<cb::ContentLibrary> library;
    ArrowContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cellblock-bench-XXXXXX").string();
        // mkdtemp writes the real name over the six X's in place, so pattern is the folder's path
        // from here on.
        if (!::mkdtemp(pattern.data())) return;
        root = pattern;
        std::filesystem::create_directories(root / "templates");
        std::filesystem::create_directories(root / "scenes");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // fully written before the library opens the folder.
        std::ofstream(root / "build.json") << R"({"scenes": [{"name": "Yard", "file": "scenes/Yard.json"}]})";
        std::ofstream(root / "scenes/Yard.json") << R"({"objects": []})";
        std::ofstream(root / "templates/Arrow.json") << R"({"object": {"name": "Arrow"}})";
        library = cb::ContentLibrary::open(root, errors);
    }
    cb::ContentErrors errors;
    ~ArrowContent() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

void box(cb::Engine& engine, Vec3 center, Vec3 size) {
    cb::SceneObject& o = engine.createObject("Box");
    o.transform().setPosition(center);
    o.addComponent<cb::BoxCollider>().setSize(size);
}

// A serpentine of four walls across a 120 m floor, each open at alternate ends: the walk from the
// south edge to the north edge rounds every wall end, a path of 25 corners.
void serpentine(cb::Engine& engine) {
    // The floor is 1 m thick and centred at y = -0.5, which puts its top at y = 0, the height
    // given to the player and the goal.
    box(engine, {0, -0.5f, 0}, {120, 1, 130});
    // Each wall is 104 m wide and shifted 8 m, so it meets one edge of the floor and leaves 16 m
    // at the other: k = 0 spans x from -44 to 60, k = 1 from -60 to 44. The walls stand at z =
    // -45, -15, 15 and 45.
    for (int k = 0; k < 4; ++k) box(engine, {k % 2 == 0 ? 8.0f : -8.0f, 1.5f, -45.0f + 30.0f * k}, {104, 3, 1});
}

void guideArrowsRefresh(benchmark::State& state) {
    ArrowContent content;
    if (!content.library) {
        state.SkipWithError(("the benchmark's content did not open: " + content.errors.str()).c_str());
        return;
    }
    cb::Engine engine;
    content.library->install(engine);
    serpentine(engine);
    cb::NavigationSystem::of(engine).rebuild();
    cb::SceneObject& player = engine.createObject("Player");
    player.transform().setPosition({0, 0, -60});
    cb::SceneObject& goal = engine.createObject("Goal");
    goal.transform().setPosition({0, 0, 60});
    goal.addComponent<cb::ZOLM_PathDestination>();
    cb::SceneObject& guide = engine.createObject("Guide");
    guide.addComponent<cb::NavMeshAgent>();
    auto& finder = guide.addComponent<cb::ZOLM_PathFinding>();
    finder.active = true;
    finder.player = &player;
    finder.arrow = {"Arrow"};
    finder.totalArrowsLenth = 25;
    finder.refreshInterval = 1e9f;  // the benchmark refreshes, not the tick
    // These frames are 1.5 s of simulated time. The refresh after them is an untimed first call,
    // so that one-off work is not charged to the measured ones.
    for (int f = 0; f < 90; ++f) engine.runFrame(kFrame);
    finder.refresh();
    const std::uint64_t before = cb::allocationCount();
    for (auto _ : state) finder.refresh();
    state.counters["corners"] = finder.totalWayPoints;
    state.counters["allocs_per_refresh"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(guideArrowsRefresh)->Name("guide_arrows/refresh")->Unit(benchmark::kMicrosecond);

void checkpointsEnter(benchmark::State& state) {
    cb::Engine engine;
    engine.createObject("Director").addComponent<cb::My_Game_Manager>();
    cb::SceneObject& check = engine.createObject("Check");
    check.addComponent<cb::BoxCollider>().setTrigger(true);
    auto& checkpoint = check.addComponent<cb::CheckPoints>();
    checkpoint.enemyOn = true;
    cb::SceneObject& player = engine.createObject("Player");
    player.setTag("Player");
    player.addComponent<cb::BoxCollider>();
    player.addComponent<cb::Rigidbody>().setKinematic(true);
    player.transform().setPosition({20, 0, 0});
    engine.runFrame(kFrame);
    for (auto _ : state) {
        player.transform().setPosition({0, 0, 0});
        engine.runFrame(kFrame);  // the entry: the checkpoint runs its steps and goes
        state.PauseTiming();
        player.transform().setPosition({20, 0, 0});
        // This frame runs with the player away before the checkpoint is switched on again, so that
        // it comes back with nobody inside and the next move to the origin is a new entry.
        engine.runFrame(kFrame);
        check.setActive(true);
        engine.runFrame(kFrame);
        state.ResumeTiming();
    }
    // An iteration-invariant rate is iterations divided by time; inverted, it is the seconds one
    // entry takes, without the paused part.
    state.counters["per_entry"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(checkpointsEnter)->Name("checkpoints/enter")->Unit(benchmark::kMicrosecond);

// The baseline for fightersTick: an engine with no objects added, after one untimed frame.
void emptyFrame(benchmark::State& state) {
    cb::Engine engine;
    engine.runFrame(kFrame);
    for (auto _ : state) engine.runFrame(kFrame);
}
BENCHMARK(emptyFrame)->Name("empty_frame")->Unit(benchmark::kMicrosecond);

void fightersTick(benchmark::State& state) {
    constexpr int kFighters = 50;
    cb::Engine engine;
    box(engine, {0, -0.5f, 0}, {120, 1, 120});
    cb::NavigationSystem::of(engine).rebuild();
    cb::SceneObject& player = engine.createObject("Player");
    player.setTag("Player");
    player.addComponent<cb::SphereCollider>().setEnabled(false);
    engine.createObject("Director").addComponent<cb::My_Game_Manager1>().MainPlayer = &player;
    for (int i = 0; i < kFighters; ++i) {
        cb::SceneObject& thug = engine.createObject("Thug");
        thug.setTag("Flesh");
        // Spreads the fighters evenly on a circle of 20 m, 7.2 degrees apart: i = 0 stands at x =
        // 20 and i = 25 at x = -20.
        const float a = 6.2831853f * static_cast<float>(i) / kFighters;
        thug.transform().setPosition({20.0f * std::cos(a), 0, 20.0f * std::sin(a)});
        auto& agent = thug.addComponent<cb::NavMeshAgent>();
        auto& fighter = thug.addComponent<cb::FightingPed_AA>();
        fighter.navAgent = &agent;
        fighter.punchRate = 0.5f;
    }
    // Chasing, and then circling a player who keeps walking round the yard.
    float t = 0;
    // Moves the player before the engine runs, so that the frame sees the new position. A radius
    // of 10 m at 0.3 radians a second makes a walk of 3 m/s. Since t is captured by reference, the
    // walk goes on unbroken from the warm-up into the timed loop.
    auto frame = [&] {
        t += static_cast<float>(kFrame);
        player.transform().setPosition({10.0f * std::cos(t * 0.3f), 0, 10.0f * std::sin(t * 0.3f)});
        engine.runFrame(kFrame);
    };
    // Four simulated seconds of chasing pass before anything is counted.
    for (int f = 0; f < 240; ++f) frame();
    const std::uint64_t before = cb::allocationCount();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(state.iterations());
    // The whole frame's time divided by 50, shared engine cost included: a frame of 500
    // microseconds reads as 10 per fighter.
    state.counters["per_fighter"] =
        benchmark::Counter(kFighters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(fightersTick)->Name("fighters/tick/50")->Unit(benchmark::kMicrosecond);

}  // namespace
