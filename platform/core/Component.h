#pragma once
// Components: the behaviours attached to scene objects.
//
// Hooks, each optional, in the order the engine contract fixes:
// - onCreated: once, when the object is first active in the hierarchy (at load or later).
// - onEnabled / onDisabled: each time the component starts or stops being enabled on an object
//   active in the hierarchy. Activation is immediate: `setActive` calls them before it returns.
// - onStarted: once, before the first tick, in the frame after it became enabled and active.
// - onTick / onLateTick: every frame while enabled and active; only components whose class
//   overrides a hook are visited for it.
// - onDestroyed: once, when a created component goes (destroy, or its scene is torn down),
//   always after onDisabled when it was enabled. A component whose destroy has begun (or been
//   asked for) may still be disabled but is never enabled again.
// - onTriggerEnter / Stay / Exit and onCollisionEnter: after a physics step.
// Deactivating an object stops its components' routines; their delayed calls keep running.
// Hooks may change anything (activate, re-parent, spawn, destroy, add components, ask for a
// load); the walk that called them goes on as the engine contract in Engine.h says. Of what a
// hook may do to the walk it is called from:
// - Destroy now: allowed (`destroyImmediate`, its own object or an ancestor too): the object is
//   gone when the call returns (when its destroy was under way already, when that one ends), its
//   remaining hooks in the walk are skipped, and each of its components still gets onDisabled
//   then onDestroyed, once.
// - Load now: refused (`loadNow`, `activateScene`, logged naming the hook); ask with `loadScene`.
// - Tear down: refused (`tearDownScene`), likewise. Teardown hooks get a null `Instance`.
// - Throw: not allowed; the exception stops at the hook, is logged naming it, and the walk goes
//   on. The sanitizer build stops the run at whatever the contract refuses.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace cb {

class SceneObject;
class Transform;
class Engine;
class Collider;
struct Collision;
struct ClassInfo;

namespace hooks {
enum : std::uint32_t {
    Tick = 1u << 0,
    LateTick = 1u << 1,
    Trigger = 1u << 2,
    Collision = 1u << 3,
};
}  // namespace hooks

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    const ClassInfo* classInfo() const { return classInfo_; }
    std::string className() const;

    // Hooks.
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onStarted() {}
    virtual void onTick() {}
    virtual void onLateTick() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}

    // Runs the routine at once up to its first wait.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    // Runs `call` once `seconds` of game time have passed, even if the object is inactive then.
    void invoke(double seconds, std::function<void()> call);
    void cancelInvokes();

    template <typename T> T* getComponent() const;

    // What the engine knows of it, read-only: a destroy is pending (it goes at the frame's end),
    // it got onCreated, it got onStarted, it is live (onEnabled was called and onDisabled has not
    // been since), and the hooks its class overrides (`hooks::...`).
    bool destroyPending() const { return state_.destroyPending; }
    bool created() const { return state_.created; }
    bool started() const { return state_.started; }
    bool live() const { return state_.live; }
    std::uint32_t hookMask() const { return state_.hooks; }

private:
    // The engine's bookkeeping, changed by the engine alone.
    friend class Engine;
    struct State {
        bool created = false;
        bool started = false;
        bool live = false;  // onEnabled was called and onDisabled has not been since
        bool destroyPending = false;
        bool destroyed = false;  // onDestroyed was called (or is running)
        bool startPending = false;
        std::uint32_t hooks = 0;
        std::uint64_t tickableFrom = 0;  // first frame whose tick step may visit it
        std::uint32_t routines = 0;      // how many routines it may have running
        std::uint32_t tickIndex = static_cast<std::uint32_t>(-1);
        std::uint32_t lateTickIndex = static_cast<std::uint32_t>(-1);
    };
    State& state() { return state_; }
    const State& state() const { return state_; }
    void attach(SceneObject& object, const ClassInfo* info, std::uint32_t hookMask) {
        object_ = &object;
        classInfo_ = info;
        state_.hooks = hookMask;
    }

    SceneObject* object_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    bool enabled_ = true;
    State state_;
};

// Which hooks a class overrides, known at compile time from its member types.
template <typename T> constexpr std::uint32_t hookMaskOf() {
    static_assert(std::is_base_of_v<Component, T>);
    std::uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::onTick), void (Component::*)()>) mask |= hooks::Tick;
    if constexpr (!std::is_same_v<decltype(&T::onLateTick), void (Component::*)()>) mask |= hooks::LateTick;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>)
        mask |= hooks::Trigger;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), void (Component::*)(const Collision&)>)
        mask |= hooks::Collision;
    return mask;
}

}  // namespace cb
