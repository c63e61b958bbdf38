#pragma once
// The engine: one loaded scene, time, the frame loop and the services the game reaches.
//
// A frame, in this order (the one place ordering is defined; tests pin it):
// 1. Time: real delta (headless: fixed), game delta = real delta x time scale, fixed for the frame.
// 2. onStarted for components that became enabled and active since the last frame.
// 3. Physics: whole fixed steps of 0.02 s of game time (none while the time scale is 0), each
//    followed by its trigger and collision hooks. The steps follow the frame's game delta, fixed
//    in step 1, whatever the hooks do to the time scale meanwhile.
// 4. onTick, in creation order, for enabled components on active objects; then the systems'
//    frame tick (navigation moves its agents).
// 5. Delayed calls whose time has come.
// 6. Routines whose wait is over.
// 7. onLateTick.
// 8. End of frame: deferred destroys, then a requested scene load, then the systems' end of
//    frame, then the preference store commits.
//
// - Objects and components created or activated during a frame first tick in the next frame.
// - Iteration tolerates any change the hooks make. A walk over objects (activation, destroy,
//   teardown, the creation pass) visits the objects as they stood when it began, each exactly
//   once, skipping what was destroyed meanwhile: a child re-parented by a hook is still visited.
//   An object's components are walked from a copy taken when the walk reaches it; one a hook adds
//   is not visited, and gets from the add itself the hooks its object's state calls for.
// - Activity flags are set for the whole affected subtree before any hook of the walk runs, so a
//   hook sees a hierarchy whose flags agree with it; during a load that holds for the whole new
//   scene, and `Instance` finds an active object wherever it stands in the file.
// - Every component gets *disabled* before *destroyed*, each exactly once, whatever its hooks do:
//   an object brought back while it is destroyed is disabled again, and its components are never
//   enabled again. An object destroyed with its parent goes unless a *disabled* hook moved it out
//   first; what a *destroyed* hook puts under a dying object goes with it.
// - A deferred destroy goes at the end of the frame, and what it names is never started: the
//   start pass skips a component whose destroy, or its object's, is pending. A load carries out
//   the destroys its own hooks asked for (the new scene's *created* and *enabled*) before its
//   start pass.
// - Scene loads: the old scene is torn down before the new one is built; see SceneManager.h.
//   While a scene is torn down (and after, until the next is activated) nothing of it gets hooks,
//   routines or delayed calls, whatever is made or activated in it, and `Instance` answers null.
//
// What a hook may do to the walk it is called from (and so may a routine, a delayed call, a
// system, and the destructors of the locals and captures they let go of):
// - Destroy now: `destroyImmediate` of its own object, an ancestor, a sibling or anything else
//   of its engine. The object is gone (its handles read empty) when the call returns, unless its
//   destroy had begun already further up the stack, and then it goes when that one ends; the walk
//   skips the rest of it, and each of its components still gets *disabled* then *destroyed*, once.
// - Load now: refused. `loadNow`, `activateScene` and `runFrame` are for between frames; a hook
//   asks for a load with `loadScene`, carried out at the end of the frame.
// - Tear down: refused, as a load now is: `tearDownScene` is for between frames.
// - Throw: a hook must not throw. The exception stops at the hook (a physics hook's, at the
//   physics step that called it; a delayed call's, at the call): it is logged naming the hook,
//   and the walk goes on as if the hook had returned. A routine that throws is logged and stopped.
// What the contract refuses is logged naming the hook and the rule and not done; in the sanitizer
// build (`CB_ASSERT_MSG`) the run stops there.
//
// - `Engine::current()` is the engine whose hook (routine, delayed call, system) is running, the
//   innermost when one engine's hook drives another; outside them, the newest engine still alive,
//   whatever order engines are destroyed in. Game statics (`Instance` accessors) use it, so a hook
//   finds its own engine's objects. No object is parented under another engine's, and what one
//   engine is asked to do to another's objects (activate, destroy, add to) that one does.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Input.h"
#include "platform/core/PrefStore.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace cb {

struct EngineSettings {
    double frameDelta = 1.0 / 60.0;  // headless real time per frame
    std::uint64_t seed = 0;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scene& scene() { return *scene_; }
    SceneManager& scenes() { return scenes_; }
    Random& random() { return random_; }
    Input& input() { return input_; }
    // The preference store; an in-memory one until the game installs its own. Committed at the
    // very end of every frame.
    PrefStore& prefs() { return *prefs_; }
    void setPrefs(std::shared_ptr<PrefStore> store);
    const EngineSettings& settings() const { return settings_; }
    void setFrameDelta(double seconds) { settings_.frameDelta = seconds; }

    // Runs one frame with the configured real delta, or with the one given.
    void runFrame();
    void runFrame(double realDelta);

    // Objects. While a build scope is open (loading a scene, spawning a template), new objects
    // and components get no hooks until the creation pass over what was built (SceneAssembly.h).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& createObjectIn(Scene& scene, std::string name, SceneObject* parent = nullptr,
                                std::size_t siblingIndex = static_cast<std::size_t>(-1));
    // The component's own hooks may destroy its object at once: the component is gone then (its
    // handles read empty), but the reference returned stays readable to the end of the frame.
    template <typename T> T& addComponent(SceneObject& object);
    Component& addComponent(SceneObject& object, std::unique_ptr<Component> component, const ClassInfo* info,
                            std::uint32_t hookMask);
    bool building() const { return buildDepth_ > 0; }

    void setActive(SceneObject& object, bool active);
    void setEnabled(Component& component, bool enabled);
    void setParent(SceneObject& object, SceneObject* parent, bool keepWorldPose);
    // Deferred to the end of the frame.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    // Destroys now (with its subtree); for paths that cannot wait for the end of the frame.
    void destroyImmediate(SceneObject& object);

    RoutineId startRoutine(Component& owner, Routine routine);
    RoutineScheduler& routines() { return routines_; }
    void invoke(Component& owner, double seconds, std::function<void()> call);
    DelayedCalls& delayedCalls() { return delayedCalls_; }

    // The loaded scene's teardown has begun (or is done, and no scene has replaced it yet).
    bool sceneTornDown() const { return tearingDown_ || sceneTornDown_; }

    void addSystem(EngineSystem& system) { systems_.push_back(&system); }
    void removeSystem(EngineSystem& system) { std::erase(systems_, &system); }

    // Services by type, owned by the engine (a service locator; null when not provided).
    template <typename T> T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
        // (typeid ignores const, so a const service is found under its plain type)
    }
    template <typename T> T& provide(std::shared_ptr<T> service) {
        T& ref = *service;
        services_[std::type_index(typeid(T))] = std::const_pointer_cast<std::remove_const_t<T>>(std::move(service));
        return ref;
    }

    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Counters for tests and benchmarks.
    std::size_t tickerCount() const { return tickers_.size(); }

    // Unique to this engine within the process, never reused: an engine made where a destroyed one
    // stood has the same address but another serial, so whoever caches per engine can tell.
    std::uint64_t serial() const { return serial_; }

private:
    std::uint64_t serial_ = 0;
    friend class Component;
    friend class SceneManager;
    // Building and bringing scenes to life, for those that build them (SceneAssembly.h).
    friend class BuildScope;
    friend struct SceneAssembly;
    void beginBuild() { ++buildDepth_; }
    void endBuild() { --buildDepth_; }
    // The creation pass over an object and its subtree, then nothing else; used after a build.
    void creationPass(SceneObject& root);
    void startPass();
    // Between frames only (refused from a hook).
    void activateScene(std::unique_ptr<Scene> scene);
    void tearDownScene();

    // Held while the engine runs anything that may call out (hooks, routines, delayed calls,
    // systems, destructors): marks the engine as the one acting, for `current()`, and as inside a
    // frame, for what is only allowed between frames. `what` names the operation for the log.
    class Busy {
    public:
        Busy(Engine& engine, const char* what);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Engine& engine_;
        Engine* outer_;
        const char* outerPhase_;
    };
    enum class Hook : std::uint8_t { Created, Enabled, Started, Tick, LateTick, Disabled, Destroyed };
    // Calls the hook, stopping an exception there; returns whether the component is still there.
    bool call(Component& component, Hook hook);
    template <typename F> void callSystems(const char* what, F&& each);
    void threw(const std::string& who, const char* what);
    // Who is acting now, for a log line: the innermost hook and its component, or the step.
    std::string describe() const;
    // False (logged; the sanitizer build stops) when asked from inside a frame or a hook.
    bool allowedBetweenFrames(const char* operation);
    bool hooksOff() const { return tearingDown_ || sceneTornDown_; }
    void tearDownNow();
    void installScene(std::unique_ptr<Scene> scene);
    void runPendingDestroys();
    void freeParked() { parked_.clear(); }
    void stopRoutine(RoutineId id);
    void stopRoutines(Component& owner);
    void cancelInvokes(Component& owner);

    // Activity: the flags of a subtree are set first (markActivity records what changed), then
    // the components of what changed are brought in line (reconcile), so hooks always see flags
    // that agree with the hierarchy.
    void propagateActive(SceneObject& object);
    void clearActivity(SceneObject& object);
    void markActivity(SceneObject& object, bool parentActive);
    void reconcileMarked(std::size_t base);
    void reconcile(SceneObject& object);
    template <typename F> void visitComponents(SceneObject& object, F&& visit);
    // These return whether the component is still there after its hook.
    bool createComponent(Component& component);
    bool dueToGoLive(const Component& component) const;
    bool goLive(Component& component);
    bool goDead(Component& component);
    void destroyNow(SceneObject& object);
    void markDestroying(SceneObject& object, std::uint32_t walk);
    void destroyComponentNow(Component& component);
    void forgetComponent(Component& component);
    void tearDown(Scene& scene);
    void fixedSteps();
    void tickPass(bool late);
    void endOfFrame();
    void compactTickLists();

    EngineSettings settings_;
    Time time_;
    Random random_;
    Input input_;
    std::shared_ptr<PrefStore> prefs_;
    std::unique_ptr<Scene> scene_;
    SceneManager scenes_;
    RoutineScheduler routines_;
    DelayedCalls delayedCalls_;
    // The first frame each component may tick in, beside it, so the pass skips without touching
    // components that are not due (never, while disabled, inactive or not yet started).
    struct TickEntry {
        Component* component;
        std::uint64_t from;
    };
    void refreshTick(Component& component);
    std::vector<TickEntry> tickers_;
    std::vector<TickEntry> lateTickers_;
    bool tickListsDirty_ = false;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<SlotId> pendingDestroy_;
    std::vector<EngineSystem*> systems_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    double physicsAccumulator_ = 0;
    // Ids the walks over objects and components copy before they call hooks, used as a stack
    // (each walk drops its part when done), so that nested walks share one buffer and a steady
    // frame allocates nothing.
    std::vector<SlotId> walk_;
    int buildDepth_ = 0;
    int busy_ = 0;
    // The innermost hook running and its component, and the step of the frame, for log lines.
    SlotId hookOwner_{};
    const char* hookName_ = nullptr;
    const char* phase_ = nullptr;
    // Numbers each destroy walk, so that nested destroys tell their objects from an outer one's.
    std::uint32_t destroyWalks_ = 0;
    // Adds in progress, and what their hooks destroyed at once meanwhile: gone, but kept in memory
    // to the end of the frame, for the reference the add returns.
    int adding_ = 0;
    std::vector<std::unique_ptr<SceneObject>> parked_;
    bool tearingDown_ = false;
    bool sceneTornDown_ = false;
    bool quitRequested_ = false;
    // The live engines, oldest to newest, for `current()`.
    Engine* previous_ = nullptr;
    Engine* next_ = nullptr;
};

template <typename T> T& Engine::addComponent(SceneObject& object) {
    return static_cast<T&>(addComponent(object, std::make_unique<T>(), ClassInfo::find(typeid(T)), hookMaskOf<T>()));
}

template <typename T> T& SceneObject::addComponent() { return engine().addComponent<T>(*this); }

}  // namespace cb
