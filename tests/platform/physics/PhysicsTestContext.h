/*
 * Physics tests build a small scene in a world, advance it in fixed steps and then ask what
 * happened. Each step runs the world, checks its trigger events against the pairs known to be
 * inside from earlier steps, and appends triggers and collisions to lists that grow for the whole
 * test. The counting helpers search those lists, so they cover the run so far and not just the
 * last step. Stepping has to go through the context, since calling the world's own step would
 * leave the lists and the inside set behind.
 */
#pragma once
// A world plus helpers for building small scenes and stepping them, and a recorder that checks
// the trigger contract on every step as the events arrive.

#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace cb::test {

// Fifty steps a second, so simulate(0.5f) runs 25 of them.
inline constexpr float kStep = 0.02f;

// Names table-driven cases after their `name` field.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

struct RecordedTrigger {
    // Counts from 1, because step() raises the counter before it records.
    int step = 0;
    TriggerEvent event;
};

class PhysicsTestContext {
public:
    PhysicsWorld world;
    std::vector<RecordedTrigger> triggers;
    std::vector<WorldCollisionEvent> collisions;
    int steps = 0;

    ColliderId floor(float top = 0.0f) {
        ColliderDef def;
        def.shape = BoxShape{{}, {100.0f, 1.0f, 100.0f}};
        // The slab is 1 m thick, so its centre lies half a metre under the requested top: top 0
        // gives y = -0.5.
        def.position = {0.0f, top - 0.5f, 0.0f};
        return world.createCollider("Floor", def);
    }

    ColliderId staticBox(const char* name, Vec3 position, Vec3 size, bool trigger = false) {
        ColliderDef def;
        def.shape = BoxShape{{}, size};
        def.position = position;
        def.trigger = trigger;
        return world.createCollider(name, def);
    }

    ColliderId body(const char* name, ColliderShape shape, Vec3 position, bool kinematic = false, bool gravity = true) {
        ColliderDef def;
        def.shape = shape;
        def.position = position;
        ColliderId id = world.createCollider(name, def);
        BodyDef b;
        b.kinematic = kinematic;
        b.useGravity = gravity;
        // Until this call the collider is static, and it stays static if the body is refused; the
        // returned id does not show which happened.
        world.addBody(id, b);
        return id;
    }

    void step() {
        world.step(kStep);
        ++steps;
        check();
        for (const TriggerEvent& e : world.triggerEvents()) triggers.push_back({steps, e});
        for (const WorldCollisionEvent& e : world.collisionEvents()) collisions.push_back(e);
    }

    void simulate(float seconds) {
        // Rounded rather than truncated, because the float quotient can land just under a whole
        // number and lose a step.
        const int count = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < count; ++i) step();
    }

    int count(TriggerEvent::Phase phase, ColliderId x, ColliderId y) const {
        return static_cast<int>(std::count_if(triggers.begin(), triggers.end(), [&](const RecordedTrigger& r) {
            return r.event.phase == phase && r.event.involves(x) && r.event.involves(y);
        }));
    }

    std::vector<RecordedTrigger> eventsOf(ColliderId x, ColliderId y) const {
        std::vector<RecordedTrigger> out;
        for (const RecordedTrigger& r : triggers) {
            if (r.event.involves(x) && r.event.involves(y)) out.push_back(r);
        }
        return out;
    }

    int collisionCount(ColliderId x, ColliderId y) const {
        return static_cast<int>(std::count_if(collisions.begin(), collisions.end(), [&](const WorldCollisionEvent& e) {
            return e.involves(x) && e.involves(y);
        }));
    }

private:
    // Enter only from outside, Stay and Exit only from inside, each pair once per step, a < b,
    // and the groups in the order exits, enters, stays.
    void check() {
        std::set<std::pair<ColliderId, ColliderId>> seen;
        // Below every rank, so the first event of a step passes whatever its phase.
        int lastRank = -1;
        for (const TriggerEvent& e : world.triggerEvents()) {
            EXPECT_LT(e.a, e.b) << "step " << steps;
            EXPECT_TRUE(seen.insert({e.a, e.b}).second) << "pair reported twice in step " << steps;
            const int rank = e.phase == TriggerEvent::Phase::Exit ? 0 : (e.phase == TriggerEvent::Phase::Enter ? 1 : 2);
            EXPECT_LE(lastRank, rank) << "events out of order in step " << steps;
            lastRank = rank;
            // Read before the set changes below, so it reflects what earlier events left behind.
            const bool wasInside = inside_.count({e.a, e.b}) > 0;
            if (e.phase == TriggerEvent::Phase::Enter) {
                EXPECT_FALSE(wasInside) << "enter while inside, step " << steps;
                inside_.insert({e.a, e.b});
            } else {
                EXPECT_TRUE(wasInside) << "stay or exit without enter, step " << steps;
                if (e.phase == TriggerEvent::Phase::Exit) inside_.erase({e.a, e.b});
            }
        }
        // Every pair inside must be accounted for each step.
        for (const auto& pair : inside_) {
            // A pair that entered in this step is in both sets and one that left has been erased,
            // so only a pair that went silent fails here.
            if (seen.count(pair) == 0) ADD_FAILURE() << "pair inside but not reported in step " << steps;
        }
    }

    std::set<std::pair<ColliderId, ColliderId>> inside_;
};

}  // namespace cb::test
