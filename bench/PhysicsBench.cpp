// Our fixed step (with the events read as the engine reads them) against Bullet's bare step of an
// identical world, built twice in the same run. Target: physics_step at most 1.2 times
// bullet_step. physics_step_ratio steps both worlds in each iteration and reports the ratio.
//
// The scene: 500 bodies (boxes and spheres) resting on a floor, kept awake so the cost stays
// steady, under 100 static trigger volumes that each hold a few of them (hundreds of stays a step).

#include "bench/AllocationCounter.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<cb::PhysicsWorld> makeWorld(int bodies) {
    auto world = std::make_unique<cb::PhysicsWorld>();
    cb::ColliderDef floor;
    floor.shape = cb::BoxShape{{}, {300, 1, 300}};
    floor.position = {0, -0.5f, 0};
    world->createCollider("Floor", floor);

    constexpr int kColumns = 25;
    constexpr float kSpacing = 1.5f;
    cb::BodyDef awake;
    awake.canSleep = false;
    for (int i = 0; i < bodies; ++i) {
        cb::ColliderDef def;
        if (i % 2 == 0) {
            def.shape = cb::BoxShape{};
        } else {
            def.shape = cb::SphereShape{};
        }
        def.position = {static_cast<float>(i % kColumns) * kSpacing, 0.5f, static_cast<float>(i / kColumns) * kSpacing};
        def.userValue = static_cast<std::uint64_t>(i);
        world->addBody(world->createCollider("Body", def), awake);
    }
    const int rows = (bodies + kColumns - 1) / kColumns;
    const float width = kColumns * kSpacing;
    const float depth = static_cast<float>(rows) * kSpacing;
    for (int i = 0; i < 100; ++i) {
        cb::ColliderDef def;
        def.shape = cb::BoxShape{{}, {2.5f, 2.0f, 2.5f}};
        def.position = {(static_cast<float>(i % 10) + 0.5f) * width / 10.0f, 1.0f,
                        (static_cast<float>(i / 10) + 0.5f) * depth / 10.0f};
        def.trigger = true;
        world->createCollider("Volume", def);
    }
    // Settle, so that what is measured is the steady state.
    for (int i = 0; i < 100; ++i) world->step(0.02f);
    return world;
}

// What the engine does after each step: walk the events and the moved bodies.
std::uint64_t readEverything(const cb::PhysicsWorld& world) {
    std::uint64_t sum = 0;
    for (const cb::TriggerEvent& e : world.triggerEvents()) sum += e.userA + e.userB + static_cast<std::uint64_t>(e.phase);
    for (const cb::CollisionEvent& e : world.collisionEvents()) sum += e.userA + e.pointCount;
    for (const cb::BodyPose& p : world.movedBodies()) sum += p.userValue + static_cast<std::uint64_t>(p.position.y);
    return sum;
}

void physicsStep(benchmark::State& state) {
    auto world = makeWorld(static_cast<int>(state.range(0)));
    const std::uint64_t before = cb::allocationCount();
    std::int64_t steps = 0;
    for (auto _ : state) {
        world->step(0.02f);
        benchmark::DoNotOptimize(readEverything(*world));
        ++steps;
    }
    // Our own containers only: Bullet allocates through malloc, which this does not see.
    state.counters["allocs_per_step"] =
        static_cast<double>(cb::allocationCount() - before) / static_cast<double>(std::max<std::int64_t>(steps, 1));
    state.counters["trigger_events"] = static_cast<double>(world->triggerEvents().size());
    state.counters["moved_bodies"] = static_cast<double>(world->movedBodies().size());
}

void bulletStep(benchmark::State& state) {
    auto world = makeWorld(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& bullet = world->nativeWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bullet.stepSimulation(0.02f, 0));
    }
}

void physicsStepRatio(benchmark::State& state) {
    auto ours = makeWorld(static_cast<int>(state.range(0)));
    auto bare = makeWorld(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& bullet = bare->nativeWorld();
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours->step(0.02f);
        benchmark::DoNotOptimize(readEverything(*ours));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(bullet.stepSimulation(0.02f, 0));
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(oursTime.count()) / static_cast<double>(bareTime.count());
}

BENCHMARK(physicsStep)->Name("physics_step")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(bulletStep)->Name("bullet_step")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(physicsStepRatio)->Name("physics_step_ratio")->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
