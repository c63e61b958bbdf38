// The engine core against bare baselines measured in the same run: tick pass, steady frame
// allocations, routine resumption, delayed calls, scene loading.
#include <benchmark/benchmark.h>

#include <queue>

#include "bench/AllocationCounter.h"
#include "bench/BenchHost.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"

namespace cb {
namespace {

// Stands for the cheapest useful tick: one read and one add, so that the cost around the call
// dominates the measurement. delayed_calls borrows one merely for its component id.
class Spinner : public Component {
public:
    float angle = 0;
    const Time* time = nullptr;
    // The clock's address is kept once here, which leaves onTick free of the walk through the
    // engine on each call.
    void onCreated() override { time = &engine().time(); }
    void onTick() override { angle += time->deltaTime(); }
};

// Every object is a root with a single component, the shape virtual_call_baseline relies on when
// it gathers its list from the roots alone.
void fill(Engine& engine, int n) {
    for (int i = 0; i < n; ++i) engine.createObject("o").addComponent<Spinner>();
    engine.runFrame();  // start pass
}

// One engine serves all iterations, and the rate is given per component: at 10000, one frame
// counts as 10000 items.
void tick_pass(benchmark::State& state) {
    Engine engine;
    fill(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) engine.runFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(tick_pass)->Arg(10000);

// The same components, called straight from a vector: what the pass adds is its bookkeeping.
void virtual_call_baseline(benchmark::State& state) {
    Engine engine;
    fill(engine, static_cast<int>(state.range(0)));
    // Raw pointers suffice because nothing is created or destroyed while the loop below runs; the
    // engine still owns the components.
    std::vector<Component*> list;
    for (SceneObject* root : engine.scene().roots())
        for (const auto& c : root->components()) list.push_back(c.get());
    for (auto _ : state) {
        for (Component* c : list) c->onTick();
        // Makes the compiler treat the updated angles as read by someone, so it cannot drop or
        // merge the passes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(virtual_call_baseline)->Arg(10000);

// The wait of 0.01 s is shorter than a frame at 60 a second (about 0.0167 s), so it falls due by
// the next frame and keeps the routine scheduler busy during steady_frame. The loop has no end; it
// lasts as long as its engine.
class Waiter : public Component {
public:
    int resumed = 0;
    Routine loop() {
        for (;;) {
            co_await waitSeconds(0.01);
            ++resumed;
        }
    }
};

void steady_frame(benchmark::State& state) {
    Engine engine;
    fill(engine, static_cast<int>(state.range(0)));
    for (int i = 0; i < 100; ++i) {
        auto& w = engine.createObject("w").addComponent<Waiter>();
        w.startRoutine(w.loop());
    }
    for (int i = 0; i < 10; ++i) engine.runFrame();  // let every list reach its steady size
    // Read after the warm-up, so growth of the lists on the way to their steady size is not
    // charged to the measured frames.
    std::uint64_t before = allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.runFrame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(steady_frame)->Arg(10000);

// 10,000 routines, each waiting a short game time 20 times, resumed to the end.
constexpr double kShortWait = 0.05;
class ShortWaits : public Component {
public:
    // The factor 20 in the items count of routine_resume repeats this number, and ShortWaitMachine
    // starts from the same one; change them together or the two rates stop being comparable.
    int left = 20;
    Routine run() {
        while (left > 0) {
            co_await waitSeconds(kShortWait);
            --left;
        }
    }
};

void routine_resume(benchmark::State& state) {
    std::unique_ptr<Engine> engine;
    std::vector<ShortWaits*> all;
    for (auto _ : state) {
        state.PauseTiming();
        // The pointers go before the engine that owns their components, so none is left dangling.
        all.clear();
        engine.reset();  // the previous round's objects go outside the timing
        engine = std::make_unique<Engine>();
        for (int i = 0; i < state.range(0); ++i) all.push_back(&engine->createObject("r").addComponent<ShortWaits>());
        engine->runFrame();
        // Starting the routines stays outside the timing; what is timed is the frames until the
        // engine has no routine left.
        for (auto* w : all) w->startRoutine(w->run());
        state.ResumeTiming();
        while (engine->routines().count() > 0) engine->runFrame();
    }
    // With 10000 routines, one iteration counts as 200000 resumptions.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(routine_resume)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same waits written as the alternative a game programmer has: a component whose tick runs a
// hand-written state machine, ticked by virtual call in the same engine.
class ShortWaitMachine final : public Component {
public:
    int left = 20;
    double deadline = 0;
    void onTick() override {
        const double now = engine().time().time();
        // A frame longer than one wait settles several at once, since the deadline advances from
        // its old value and not from now. With a deadline of 0.05 and now at 0.12, two waits pass
        // and the deadline becomes 0.15. The 1e-9 absorbs rounding from adding 0.05 repeatedly.
        while (left > 0 && deadline <= now + 1e-9) {
            --left;
            deadline += kShortWait;
        }
        // Disabling is also the signal that ends the timed loop of state_machine_baseline.
        if (left == 0) setEnabled(false);
    }
};

void state_machine_baseline(benchmark::State& state) {
    std::unique_ptr<Engine> engine;
    std::vector<ShortWaitMachine*> all;
    for (auto _ : state) {
        state.PauseTiming();
        all.clear();
        engine.reset();
        engine = std::make_unique<Engine>();
        for (int i = 0; i < state.range(0); ++i)
            all.push_back(&engine->createObject("m").addComponent<ShortWaitMachine>());
        engine->runFrame();
        // All machines get the same deadline, counted from the clock after the untimed frame, so
        // the last one created can stand for all when the loop checks whether they are done.
        for (auto* m : all) m->deadline = engine->time().time() + kShortWait;
        state.ResumeTiming();
        while (!all.back()->started() || all.back()->enabled()) engine->runFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 20);
}
BENCHMARK(state_machine_baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

void delayed_calls(benchmark::State& state) {
    Engine engine;
    auto& owner = engine.createObject("owner").addComponent<Spinner>();
    // The baseline below uses the same seed and count, so both sides handle the same delays in the
    // same order.
    Random random(7);
    std::vector<double> delays(static_cast<std::size_t>(state.range(0)));
    for (auto& d : delays) d = random.value();
    DelayedCalls calls;
    // Room for one full round, taken before the timing starts.
    calls.reserve(delays.size());
    int fired = 0;
    for (auto _ : state) {
        for (double d : delays) calls.schedule(d, owner.id(), [&fired] { ++fired; });
        // Uses the same limit of 2.0 as the baseline's loop. A delay above it would stay queued
        // and pile up over the iterations.
        calls.fireDue(2.0);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(delayed_calls)->Arg(10000);

// The heap holds bare times, with no owner or callback, so the difference to delayed_calls
// includes the cost of carrying and calling those.
void priority_queue_baseline(benchmark::State& state) {
    Random random(7);
    std::vector<double> delays(static_cast<std::size_t>(state.range(0)));
    for (auto& d : delays) d = random.value();
    std::vector<double> storage;
    storage.reserve(delays.size());
    // Moving the reserved vector in keeps its capacity, which spares the pushes a reallocation;
    // std::greater puts the earliest time on top.
    std::priority_queue<double, std::vector<double>, std::greater<>> queue(std::greater<>{}, std::move(storage));
    int fired = 0;
    for (auto _ : state) {
        for (double d : delays) queue.push(d);
        // The empty check must come first, as top() on an empty queue is undefined.
        while (!queue.empty() && queue.top() <= 2.0) {
            queue.pop();
            ++fired;
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(priority_queue_baseline)->Arg(10000);

// Each entry brings one child, so 2000 entries describe 4000 objects. Entry 361 sits at (361, 0,
// -361) and is turned by 1 degree, 361 % 360.
std::string sceneText(int objects) {
    nlohmann::json doc = {{"objects", nlohmann::json::array()}};
    for (int i = 0; i < objects; ++i) {
        doc["objects"].push_back({{"name", "Object " + std::to_string(i)},
                                  {"position", {i, 0, -i}},
                                  {"rotation", {0, i % 360, 0}},
                                  {"children", {{{"name", "Child"}, {"tag", "Enemy"}}}}});
    }
    // Indented by one space per level, so the whitespace counts in the bytes that both scene_load
    // and json_parse report.
    return doc.dump(1);
}

void scene_load(benchmark::State& state) {
    LogCapture quiet;
    const std::string text = sceneText(static_cast<int>(state.range(0)));
    auto host = openBenchHost(state);
    // The state is already marked as skipped, with the content errors, when the host is null.
    if (!host) return;
    Engine& engine = host->engine();
    for (auto _ : state) {
        // Fresh for each load, so messages do not gather over the iterations.
        ContentErrors e;
        auto doc = content::parseJson(text, "bench.json", e);
        auto scene = host->content().buildSceneFrom(engine, *doc, "bench.json", "Bench", 0, e);
        cb::SceneAssembly::activateScene(engine, std::move(scene));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(scene_load)->Arg(2000)->Unit(benchmark::kMillisecond);

// Parses the same text as scene_load and reports bytes too, so the gap between the two rates is
// the share of checking, building and activating.
void json_parse(benchmark::State& state) {
    const std::string text = sceneText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(json_parse)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cb
