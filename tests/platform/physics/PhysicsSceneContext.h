#pragma once
// An engine with a scene built in code and one physics step per frame, plus a recorder component
// that writes every trigger and collision hook it gets into one shared journal, so a test reads
// the order of hooks across objects.

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cb::test {

struct HookCall {
    std::uint64_t step = 0;
    std::string receiver;  // the recorder's object
    std::string hook;      // enter, stay, exit, collide
    std::string other;     // the other collider's object
};

class HookRecorder : public Component {
public:
    std::vector<HookCall>* journal = nullptr;
    std::vector<Collision> collisions;
    // Runs inside each hook, after it is recorded: lets a test act during dispatch.
    std::function<void(HookRecorder& self, const std::string& hook, Collider& other)> onHook;

    void onTriggerEnter(Collider& other) override { note("enter", other); }
    void onTriggerStay(Collider& other) override { note("stay", other); }
    void onTriggerExit(Collider& other) override { note("exit", other); }
    void onCollisionEnter(const Collision& collision) override {
        collisions.push_back(collision);
        note("collide", *collision.collider);
    }

private:
    void note(const std::string& hook, Collider& other) {
        if (journal != nullptr)
            journal->push_back({PhysicsSystem::of(engine()).stepCount(), object().name(), hook, other.object().name()});
        if (onHook) onHook(*this, hook, other);
    }
};

class PhysicsScene {
public:
    Engine engine;
    std::vector<HookCall> calls;

    // Everything made before start() is built closed, the way a scene file is loaded.
    PhysicsScene() {
        engine.setFrameDelta(Time::kFixedDelta);
        engine.beginBuild();
    }

    SceneObject& object(const std::string& name, Vec3 position = {}, SceneObject* parent = nullptr) {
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
    HookRecorder& recorder(SceneObject& o) {
        auto& r = engine.addComponent<HookRecorder>(o);
        r.journal = &calls;
        return r;
    }
    SceneObject& floor() {
        SceneObject& f = object("Floor", {0, -0.5f, 0});
        box(f, {100, 1, 100});
        return f;
    }

    // Ends the build: creation pass and start pass, as a scene load does.
    void start() {
        engine.endBuild();
        const auto roots = engine.scene().roots();
        for (SceneObject* root : roots) engine.creationPass(*root);
        engine.startPass();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.runFrame();
    }

    PhysicsSystem& physics() { return PhysicsSystem::of(engine); }
    std::uint64_t step() { return physics().stepCount(); }

    // The calls one object received, as "hook(other)".
    std::vector<HookCall> callsTo(const std::string& receiver) const {
        std::vector<HookCall> out;
        for (const HookCall& c : calls)
            if (c.receiver == receiver) out.push_back(c);
        return out;
    }
    // The trigger hooks one object received about one other object.
    std::vector<HookCall> triggerCalls(const std::string& receiver, const std::string& other) const {
        std::vector<HookCall> out;
        for (const HookCall& c : calls)
            if (c.receiver == receiver && c.other == other && c.hook != "collide") out.push_back(c);
        return out;
    }
    std::vector<std::string> hooksOf(const std::string& receiver) const {
        std::vector<std::string> out;
        for (const HookCall& c : calls)
            if (c.receiver == receiver) out.push_back(c.hook + "(" + c.other + ")");
        return out;
    }
    int count(const std::string& receiver, const std::string& hook) const {
        int n = 0;
        for (const HookCall& c : calls) n += c.receiver == receiver && c.hook == hook ? 1 : 0;
        return n;
    }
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
