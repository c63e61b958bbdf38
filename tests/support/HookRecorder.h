#pragma once
// A component that records every hook it gets, lifecycle and physics alike, in one shared
// journal, so a test reads the order of calls across objects (and systems, which may write their
// own entries into the same journal).
//
// - A call names its receiver (the recorder's label, or its object's name when the label is
//   empty), the hook ("created", "enabled", "started", "tick", "lateTick", "disabled",
//   "destroyed"; "enter", "stay", "exit" for triggers, "collide" for a collision), the other
//   collider's object for the physics hooks, and the physics step it came at.
// - `records` picks the kinds a recorder writes; the rest it still receives, silently, so a test
//   of trigger order reads no ticks. `onHook` runs inside every hook received, recorded or not,
//   after it is written: a test acts there during dispatch.
// - A recorder made without a journal writes to the newest live one: components added while a
//   scene runs get hooks before the test can set anything on them.
// - Declare the journal before the engine, so that it outlives the engine's teardown hooks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"

namespace cb::test {

struct HookCall {
    std::uint64_t step = 0;  // physics steps taken when a physics hook came; 0 for the others
    std::string receiver;
    std::string hook;
    std::string other;  // the other collider's object, for the physics hooks
};

class HookJournal {
public:
    static inline HookJournal* active = nullptr;
    HookJournal() { active = this; }
    ~HookJournal() {
        if (active == this) active = nullptr;
    }
    HookJournal(const HookJournal&) = delete;
    HookJournal& operator=(const HookJournal&) = delete;

    std::vector<HookCall> calls;

    void add(HookCall call) { calls.push_back(std::move(call)); }
    void add(const std::string& receiver, const std::string& hook) { calls.push_back({0, receiver, hook, {}}); }
    void clear() { calls.clear(); }

    // Every call so far as "receiver.hook", in order; the journal is emptied.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        for (const HookCall& c : calls) out.push_back(c.receiver + "." + c.hook);
        calls.clear();
        return out;
    }
    // The calls one receiver got, in order.
    std::vector<HookCall> callsTo(const std::string& receiver) const {
        std::vector<HookCall> out;
        for (const HookCall& c : calls)
            if (c.receiver == receiver) out.push_back(c);
        return out;
    }
    // The trigger hooks one receiver got about one other object.
    std::vector<HookCall> triggerCalls(const std::string& receiver, const std::string& other) const {
        std::vector<HookCall> out;
        for (const HookCall& c : calls)
            if (c.receiver == receiver && c.other == other && c.hook != "collide" && !c.other.empty()) out.push_back(c);
        return out;
    }
    // The hooks one receiver got, as "hook(other)" for the physics ones and "hook" for the rest.
    std::vector<std::string> hooksOf(const std::string& receiver) const {
        std::vector<std::string> out;
        for (const HookCall& c : calls)
            if (c.receiver == receiver) out.push_back(c.other.empty() ? c.hook : c.hook + "(" + c.other + ")");
        return out;
    }
    int count(const std::string& receiver, const std::string& hook) const {
        int n = 0;
        for (const HookCall& c : calls) n += c.receiver == receiver && c.hook == hook ? 1 : 0;
        return n;
    }
};

class HookRecorder : public Component {
public:
    enum Kinds : unsigned { Lifecycle = 1, Physics = 2, All = Lifecycle | Physics };

    HookJournal* journal = HookJournal::active;
    std::string label;
    unsigned records = All;
    std::vector<Collision> collisions;  // every collision received, in order
    // `other` is the other collider for the physics hooks, null for the rest.
    std::function<void(HookRecorder& self, const std::string& hook, Collider* other)> onHook;

    void onCreated() override { note("created"); }
    void onEnabled() override { note("enabled"); }
    void onStarted() override { note("started"); }
    void onTick() override { note("tick"); }
    void onLateTick() override { note("lateTick"); }
    void onDisabled() override { note("disabled"); }
    void onDestroyed() override { note("destroyed"); }
    void onTriggerEnter(Collider& other) override { note("enter", &other); }
    void onTriggerStay(Collider& other) override { note("stay", &other); }
    void onTriggerExit(Collider& other) override { note("exit", &other); }
    void onCollisionEnter(const Collision& collision) override {
        collisions.push_back(collision);
        note("collide", collision.collider);
    }

private:
    void note(const char* hook, Collider* other = nullptr) {
        if (journal && (records & (other ? Physics : Lifecycle))) {
            HookCall call{0, label.empty() ? object().name() : label, hook, {}};
            if (other) {
                call.step = PhysicsSystem::of(engine()).stepCount();
                call.other = other->object().name();
            }
            journal->add(std::move(call));
        }
        if (onHook) onHook(*this, hook, other);
    }
};

// Adds a recorder writing to `journal` under `label`.
inline HookRecorder& addRecorder(SceneObject& object, HookJournal& journal, std::string label = {},
                                 unsigned records = HookRecorder::All) {
    auto& recorder = object.addComponent<HookRecorder>();
    recorder.journal = &journal;
    recorder.label = std::move(label);
    recorder.records = records;
    return recorder;
}

}  // namespace cb::test
