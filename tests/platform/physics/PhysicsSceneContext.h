#pragma once
// A test world with a scene built in code and one physics step per frame, with recorders that write
// every trigger and collision hook they get into one shared journal, so a test reads the order of
// hooks across objects.

#include "platform/core/Engine.h"
#include "platform/core/SceneAssembly.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cb::test {

// A test world with one physics step per frame, its scene built in code.
class PhysicsScene : public TestWorld {
public:
    // Everything made before start() is built closed, the way a scene file is loaded.
    PhysicsScene() : TestWorld(EngineSettings{Time::kFixedDelta, 0}) {}

    SceneObject& make(const std::string& name, Vec3 position = {}, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObjectIn(engine.scene(), name, parent);
        o.transform().setPosition(position);
        return o;
    }
    BoxCollider& box(SceneObject& o, Vec3 size, bool trigger = false) {
        auto& c = engine.addComponent<BoxCollider>(o);
        c.setSize(size);
        c.setTrigger(trigger);
        return c;
    }
    SphereCollider& sphere(SceneObject& o, float radius, bool trigger = false) {
        auto& c = engine.addComponent<SphereCollider>(o);
        c.setRadius(radius);
        c.setTrigger(trigger);
        return c;
    }
    Rigidbody& body(SceneObject& o, bool kinematic = false) {
        auto& b = engine.addComponent<Rigidbody>(o);
        b.setKinematic(kinematic);
        return b;
    }
    // A recorder of the physics hooks alone.
    HookRecorder& recorder(SceneObject& o) { return TestWorld::recorder(o, {}, HookRecorder::Physics); }
    SceneObject& floor() {
        SceneObject& f = make("Floor", {0, -0.5f, 0});
        box(f, {100, 1, 100});
        return f;
    }

    // Ends the build: creation pass and start pass, as a scene load does.
    void start() {
        building.close();
        const auto roots = engine.scene().roots();
        for (SceneObject* root : roots) SceneAssembly::creationPass(engine, *root);
        SceneAssembly::startPass(engine);
    }

    PhysicsSystem& physics() { return PhysicsSystem::of(engine); }

    std::uint64_t step() { return physics().stepCount(); }

    std::vector<HookCall> callsTo(const std::string& receiver) const { return journal.callsTo(receiver); }
    std::vector<HookCall> triggerCalls(const std::string& receiver, const std::string& other) const {
        return journal.triggerCalls(receiver, other);
    }
    std::vector<std::string> hooksOf(const std::string& receiver) const { return journal.hooksOf(receiver); }
    int count(const std::string& receiver, const std::string& hook) const { return journal.count(receiver, hook); }

private:
    BuildScope building{engine};  // open from construction to start()
};

// Enter once, a stay at every step in between, exit once, with no step left out.
inline void expectOnePassage(const std::vector<HookCall>& calls, const std::string& other) {
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().hook, "enter");
    EXPECT_EQ(calls.back().hook, "exit");
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].other, other) << "call " << i;
        if (i > 0 && i + 1 < calls.size()) {
            EXPECT_EQ(calls[i].hook, "stay") << "call " << i;
        }
        if (i > 0) {
            EXPECT_EQ(calls[i].step, calls[i - 1].step + 1) << "a step without a hook inside the volume";
        }
    }
}

}  // namespace cb::test
