// Our fixed step against Bullet's bare step of an identical world, built twice in the same run.
// Target: physics_step at most 1.2 times bullet_step. physics_step_ratio steps both in each
// iteration and reports the ratio.
//
// The scene: 500 bodies (boxes and spheres, each a collider and a Rigidbody component) resting on
// a floor, kept awake so the cost stays steady, under 100 static trigger volumes that each hold a
// few of them (hundreds of stays a step). Every body and every volume carries a component with
// trigger and collision hooks, so physics_step is the whole of what the engine does per step:
// poses in, the step, poses out, events to hooks. world_step is the PhysicsWorld alone (its step
// and reading its events) on the same layout, to tell the two layers' shares apart.

#include "bench/AllocationCounter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneAssembly.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace {

constexpr int kColumns = 25;
constexpr float kSpacing = 1.5f;
constexpr int kVolumes = 100;

cb::Vec3 bodyPosition(int i) {
    return {static_cast<float>(i % kColumns) * kSpacing, 0.5f, static_cast<float>(i / kColumns) * kSpacing};
}

cb::Vec3 volumePosition(int i, int bodies) {
    const int rows = (bodies + kColumns - 1) / kColumns;
    const float width = kColumns * kSpacing;
    const float depth = static_cast<float>(rows) * kSpacing;
    return {(static_cast<float>(i % 10) + 0.5f) * width / 10.0f, 1.0f,
            (static_cast<float>(i / 10) + 0.5f) * depth / 10.0f};
}

std::unique_ptr<cb::PhysicsWorld> makeWorld(int bodies) {
    auto world = std::make_unique<cb::PhysicsWorld>();
    cb::ColliderDef floor;
    floor.shape = cb::BoxShape{{}, {300, 1, 300}};
    floor.position = {0, -0.5f, 0};
    world->createCollider("Floor", floor);

    cb::BodyDef awake;
    awake.canSleep = false;
    for (int i = 0; i < bodies; ++i) {
        cb::ColliderDef def;
        if (i % 2 == 0) {
            def.shape = cb::BoxShape{};
        } else {
            def.shape = cb::SphereShape{};
        }
        def.position = bodyPosition(i);
        def.userValue = static_cast<std::uint64_t>(i);
        world->addBody(world->createCollider("Body", def), awake);
    }
    for (int i = 0; i < kVolumes; ++i) {
        cb::ColliderDef def;
        def.shape = cb::BoxShape{{}, {2.5f, 2.0f, 2.5f}};
        def.position = volumePosition(i, bodies);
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
    for (const cb::TriggerEvent& e : world.triggerEvents())
        sum += e.userA + e.userB + static_cast<std::uint64_t>(e.phase);
    for (const cb::WorldCollisionEvent& e : world.collisionEvents()) sum += e.userA + e.pointCount;
    for (const cb::BodyPose& p : world.movedBodies()) sum += p.userValue + static_cast<std::uint64_t>(p.position.y);
    return sum;
}

void worldStep(benchmark::State& state) {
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

// What a game script does in its hooks: a little bookkeeping.
class Counter : public cb::Component {
public:
    std::uint64_t seen = 0;
    void onTriggerEnter(cb::Collider&) override { seen += 1; }
    void onTriggerStay(cb::Collider&) override { seen += 1; }
    void onTriggerExit(cb::Collider&) override { seen += 1; }
    void onCollisionEnter(const cb::Collision& collision) override { seen += collision.pointCount; }
};

// The same layout as makeWorld, as a scene of components.
class BenchScene {
public:
    explicit BenchScene(int bodies) {
        cb::BuildScope building(engine_);
        cb::SceneObject& floor = object("Floor", {0, -0.5f, 0});
        engine_.addComponent<cb::BoxCollider>(floor).setSize({300, 1, 300});
        for (int i = 0; i < bodies; ++i) {
            cb::SceneObject& o = object("Body", bodyPosition(i));
            if (i % 2 == 0) {
                engine_.addComponent<cb::BoxCollider>(o);
            } else {
                engine_.addComponent<cb::SphereCollider>(o);
            }
            engine_.addComponent<cb::Rigidbody>(o);
            engine_.addComponent<Counter>(o);
        }
        for (int i = 0; i < kVolumes; ++i) {
            cb::SceneObject& o = object("Volume", volumePosition(i, bodies));
            auto& box = engine_.addComponent<cb::BoxCollider>(o);
            box.setSize({2.5f, 2.0f, 2.5f});
            box.setTrigger(true);
            engine_.addComponent<Counter>(o);
        }
        building.close();
        const auto roots = engine_.scene().roots();
        for (cb::SceneObject* root : roots) cb::SceneAssembly::creationPass(engine_, *root);
        cb::SceneAssembly::startPass(engine_);
        // Awake for good, as makeWorld's bodies are, so that every step costs the same.
        for (cb::SceneObject* root : roots) {
            if (auto* rb = root->getComponent<cb::Rigidbody>(); rb != nullptr && rb->bodyCollider() != nullptr) {
                system().world().nativeObject(rb->bodyCollider()->worldId())->setActivationState(DISABLE_DEACTIVATION);
            }
        }
        // Settle, so that what is measured is the steady state.
        for (int i = 0; i < 100; ++i) step();
    }

    void step() { system().fixedStep(cb::Time::kFixedDelta); }
    cb::PhysicsSystem& system() { return cb::PhysicsSystem::of(engine_); }
    btDiscreteDynamicsWorld& bullet() { return system().world().nativeWorld(); }
    std::uint64_t seen() {
        std::uint64_t sum = 0;
        engine_.scene().forEachObject([&](cb::SceneObject& o) {
            if (const auto* c = o.getComponent<Counter>()) sum += c->seen;
        });
        return sum;
    }

private:
    cb::SceneObject& object(const char* name, cb::Vec3 position) {
        cb::SceneObject& o = engine_.createObjectIn(engine_.scene(), name);
        o.transform().setPosition(position);
        return o;
    }

    cb::Engine engine_;
};

void physicsStep(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)));
    const std::uint64_t before = cb::allocationCount();
    const std::uint64_t seenBefore = scene.seen();
    std::int64_t steps = 0;
    for (auto _ : state) {
        scene.step();
        ++steps;
    }
    const double perStep = static_cast<double>(std::max<std::int64_t>(steps, 1));
    // Our own containers only: Bullet allocates through malloc, which this does not see.
    state.counters["allocs_per_step"] = static_cast<double>(cb::allocationCount() - before) / perStep;
    state.counters["hooks_per_step"] = static_cast<double>(scene.seen() - seenBefore) / perStep;
    state.counters["moved_bodies"] = static_cast<double>(scene.system().world().movedBodies().size());
}

void bulletStep(benchmark::State& state) {
    BenchScene scene(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& bullet = scene.bullet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bullet.stepSimulation(0.02f, 0));
    }
}

void physicsStepRatio(benchmark::State& state) {
    BenchScene ours(static_cast<int>(state.range(0)));
    BenchScene bare(static_cast<int>(state.range(0)));
    btDiscreteDynamicsWorld& bullet = bare.bullet();
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, bareTime{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.step();
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(bullet.stepSimulation(0.02f, 0));
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(oursTime.count()) / static_cast<double>(bareTime.count());
}

BENCHMARK(physicsStep)->Name("physics_step")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(worldStep)->Name("world_step")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(bulletStep)->Name("bullet_step")->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(physicsStepRatio)->Name("physics_step_ratio")->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
