#include "platform/core/Engine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"

namespace cb {

namespace {
// The newest of the live engines; each links to the one made before it and the one after.
Engine* g_current = nullptr;
// The engine running a hook (or anything else that calls out), innermost first.
Engine* g_acting = nullptr;
constexpr std::uint32_t kNoIndex = static_cast<std::uint32_t>(-1);
constexpr std::uint64_t kNeverTicks = static_cast<std::uint64_t>(-1);

SceneObject* objectAt(SlotId id) { return static_cast<SceneObject*>(SlotTable::lookup(id)); }
Component* componentAt(SlotId id) { return static_cast<Component*>(SlotTable::lookup(id)); }
bool alive(SlotId id) { return SlotTable::lookup(id) != nullptr; }

constexpr const char* kBetweenFrames =
    "scenes are loaded, activated and torn down at once, and frames run, only between frames; "
    "a hook asks for a load with loadScene, carried out at the end of the frame";
}  // namespace

Engine::Busy::Busy(Engine& engine, const char* what) : engine_(engine), outer_(g_acting), outerPhase_(engine.phase_) {
    if (engine.busy_++ == 0) engine.phase_ = what;
    g_acting = &engine;
}

Engine::Busy::~Busy() {
    --engine_.busy_;
    engine_.phase_ = outerPhase_;
    g_acting = outer_;
}

Engine::Engine(EngineSettings settings)
    : settings_(settings), random_(settings.seed), prefs_(std::make_shared<MemoryPrefStore>()),
      scene_(std::make_unique<Scene>(*this, "", -1)), scenes_(*this) {
    static std::uint64_t made = 0;
    serial_ = ++made;
    previous_ = g_current;
    if (previous_) previous_->next_ = this;
    g_current = this;
}

Engine::~Engine() {
    {
        Busy busy(*this, "the engine's teardown");
        tearDownNow();
    }
    freeParked();
    scene_.reset();
    prefs_->commit();
    // Engines may go in any order; unlinking keeps `current()` on the newest one still alive.
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_acting ? g_acting : g_current; }

// ---- what hooks may do ----------------------------------------------------------------------

bool Engine::call(Component& c, Hook hook) {
    static constexpr const char* kNames[] = {"onCreated",  "onEnabled",  "onStarted",  "onTick",
                                             "onLateTick", "onDisabled", "onDestroyed"};
    const SlotId id = c.id();
    const SlotId outerOwner = hookOwner_;
    const char* outerName = hookName_;
    hookOwner_ = id;
    hookName_ = kNames[static_cast<int>(hook)];
    // Stopped here, whatever the build: one that went on up would leave every walk between this
    // hook and the one that caught it half done.
    try {
        switch (hook) {
            case Hook::Created: c.onCreated(); break;
            case Hook::Enabled: c.onEnabled(); break;
            case Hook::Started: c.onStarted(); break;
            case Hook::Tick: c.onTick(); break;
            case Hook::LateTick: c.onLateTick(); break;
            case Hook::Disabled: c.onDisabled(); break;
            case Hook::Destroyed: c.onDestroyed(); break;
        }
    } catch (const std::exception& e) {
        threw(describe(), e.what());
    } catch (...) {
        threw(describe(), "an exception that is not a std::exception");
    }
    hookOwner_ = outerOwner;
    hookName_ = outerName;
    return alive(id);
}

template <typename F> void Engine::callSystems(const char* what, F&& each) {
    const char* outer = phase_;
    phase_ = what;
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        try {
            each(*systems_[i]);
        } catch (const std::exception& e) {
            threw(what, e.what());
        } catch (...) {
            threw(what, "an exception that is not a std::exception");
        }
    }
    phase_ = outer;
}

void Engine::threw(const std::string& who, const char* what) {
    const std::string message =
        who + " threw (" + what + "): hooks must not throw; the exception stops at the hook and the walk goes on";
    Log::error(message);
    CB_ASSERT_MSG(!"a hook threw", message);
}

std::string Engine::describe() const {
    if (hookName_) {
        if (const Component* c = componentAt(hookOwner_))
            return c->className() + "." + hookName_ + " of " + c->object().path();
        return std::string(hookName_) + " of a component destroyed meanwhile";
    }
    return phase_ ? phase_ : "outside any hook";
}

bool Engine::allowedBetweenFrames(const char* operation) {
    if (busy_ == 0) return true;
    const std::string message = std::string(operation) + " asked from " + describe() + ": " + kBetweenFrames;
    Log::error(message);
    CB_ASSERT_MSG(busy_ == 0, message);
    return false;
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::runFrame() { runFrame(settings_.frameDelta); }

void Engine::runFrame(double realDelta) {
    if (!allowedBetweenFrames("runFrame")) return;
    Busy busy(*this, "the start of a frame");
    time_.beginFrame(realDelta);
    input_.beginFrame(time_.frameCount());
    phase_ = "the start pass";
    startPass();
    phase_ = "a physics step";
    fixedSteps();
    phase_ = "the tick pass";
    tickPass(false);
    callSystems("a system's frame tick", [&](EngineSystem& s) { s.frameTick(time_.deltaTimeExact()); });
    phase_ = "a delayed call";
    delayedCalls_.fireDue(time_.time());
    phase_ = "a routine";
    routines_.resumeDue(time_);
    phase_ = "the late tick pass";
    tickPass(true);
    phase_ = "the end of the frame";
    endOfFrame();
}

void Engine::startPass() {
    Busy busy(*this, "the start pass");
    // Walked by index: a start hook may enable more components, which start in this pass too.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        auto& s = c->state();
        s.startPending = false;
        if (s.started || !s.live) continue;
        // It goes at the end of the frame: never started.
        if (s.destroyPending || c->object().destroyPending()) continue;
        s.started = true;
        refreshTick(*c);
        call(*c, Hook::Started);
    }
    pendingStart_.clear();
}

void Engine::fixedSteps() {
    // The frame's game delta, not the time scale: a hook earlier in this frame may have changed
    // the scale, which counts from the next frame on.
    if (time_.deltaTimeExact() <= 0) return;
    physicsAccumulator_ += time_.deltaTimeExact();
    while (physicsAccumulator_ >= Time::kFixedDelta - 1e-9) {
        physicsAccumulator_ -= Time::kFixedDelta;
        callSystems("a physics step", [](EngineSystem& s) { s.fixedStep(Time::kFixedDelta); });
    }
}

void Engine::tickPass(bool late) {
    const auto& list = late ? lateTickers_ : tickers_;
    const std::uint64_t frame = time_.frameCount();
    const std::size_t n = list.size();
    // The hot loop: the hook is named once for the pass and the component as each is reached
    // (hooks called inside put both back), and an exception is stopped around the loop, which
    // then goes on with the next component, rather than around every call.
    const SlotId outerOwner = hookOwner_;
    const char* outerName = hookName_;
    const char* name = late ? "onLateTick" : "onTick";
    hookName_ = name;
    std::size_t i = 0;
    while (i < n) {
        try {
            // Nothing clears the lists inside a frame (a teardown is refused there): n stays in range.
            for (; i < n; ++i) {
                CB_ASSERT(i < list.size());
                // Read before the call: a hook may add tickers and move the list.
                if (list[i].from > frame) continue;
                Component* c = list[i].component;
                hookOwner_ = c->id();
                if (late) c->onLateTick();
                else c->onTick();
            }
        } catch (const std::exception& e) {
            threw(describe(), e.what());
            ++i;
        } catch (...) {
            threw(describe(), "an exception that is not a std::exception");
            ++i;
        }
        hookName_ = name;
    }
    hookOwner_ = outerOwner;
    hookName_ = outerName;
}

void Engine::refreshTick(Component& c) {
    const auto& s = c.state();
    const std::uint64_t from = s.live && s.started ? s.tickableFrom : kNeverTicks;
    if (s.tickIndex < tickers_.size() && tickers_[s.tickIndex].component == &c) tickers_[s.tickIndex].from = from;
    if (s.lateTickIndex < lateTickers_.size() && lateTickers_[s.lateTickIndex].component == &c)
        lateTickers_[s.lateTickIndex].from = from;
}

void Engine::runPendingDestroys() {
    // A destroy hook may destroy more; keep going until nothing is left.
    while (!pendingDestroy_.empty()) {
        std::vector<SlotId> batch;
        batch.swap(pendingDestroy_);
        for (SlotId id : batch) {
            Object* o = SlotTable::lookup(id);
            if (auto* object = dynamic_cast<SceneObject*>(o)) destroyNow(*object);
            else if (auto* component = dynamic_cast<Component*>(o)) destroyComponentNow(*component);
        }
    }
}

void Engine::endOfFrame() {
    runPendingDestroys();
    freeParked();
    if (tickListsDirty_) compactTickLists();
    scenes_.endOfFrame();
    callSystems("a system's end of frame", [](EngineSystem& s) { s.endOfFrame(); });
    prefs_->commit();
}

void Engine::setPrefs(std::shared_ptr<PrefStore> store) {
    prefs_->commit();
    prefs_ = store ? std::move(store) : std::make_shared<MemoryPrefStore>();
}

void Engine::compactTickLists() {
    auto compact = [](std::vector<TickEntry>& list, bool late) {
        std::erase_if(list, [](const TickEntry& e) { return e.component == nullptr; });
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto& s = list[i].component->state();
            (late ? s.lateTickIndex : s.tickIndex) = static_cast<std::uint32_t>(i);
        }
    };
    compact(tickers_, false);
    compact(lateTickers_, true);
    tickListsDirty_ = false;
}

// ---- objects and components -----------------------------------------------------------------

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    return createObjectIn(parent ? parent->scene() : *scene_, std::move(name), parent);
}

SceneObject& Engine::createObjectIn(Scene& scene, std::string name, SceneObject* parent, std::size_t siblingIndex) {
    SceneObject& object = scene.newObject(std::move(name), parent, siblingIndex);
    if (!building()) object.setActiveInHierarchyFlag(!parent || parent->activeInHierarchy());
    return object;
}

Component& Engine::addComponent(SceneObject& object, std::unique_ptr<Component> component, const ClassInfo* info,
                                std::uint32_t hookMask) {
    // Each engine changes only its own objects; asked of another's, that one does it.
    if (&object.engine() != this) return object.engine().addComponent(object, std::move(component), info, hookMask);
    Busy busy(*this, "addComponent");
    Component& c = *component;
    c.attach(object, info, hookMask);
    object.mutableComponents().push_back(std::move(component));
    // An object on its way out (its destroy hooks running) takes components but gives them no
    // hooks, now or if a hook brings the object back.
    if (object.destroying_) c.state().destroyPending = true;
    if (!building() && object.activeInHierarchy() && !hooksOff() && !object.destroying_) {
        ++adding_;
        if (createComponent(c) && dueToGoLive(c)) goLive(c);
        --adding_;
    }
    return c;
}

bool Engine::createComponent(Component& c) {
    auto& s = c.state();
    if (s.created) return true;
    s.created = true;
    if (s.hooks & hooks::Tick) {
        s.tickIndex = static_cast<std::uint32_t>(tickers_.size());
        tickers_.push_back({&c, kNeverTicks});
    }
    if (s.hooks & hooks::LateTick) {
        s.lateTickIndex = static_cast<std::uint32_t>(lateTickers_.size());
        lateTickers_.push_back({&c, kNeverTicks});
    }
    return call(c, Hook::Created);
}

bool Engine::dueToGoLive(const Component& c) const {
    // Asked again after the created hook, which may have changed any of it.
    const auto& s = c.state();
    return c.enabled() && !s.live && !s.destroyPending && c.object().activeInHierarchy() && !c.object().destroying_ &&
           !hooksOff();
}

bool Engine::goLive(Component& c) {
    auto& s = c.state();
    s.live = true;
    s.tickableFrom = time_.frameCount() + 1;
    refreshTick(c);
    if (!call(c, Hook::Enabled)) return false;
    if (!s.started && !s.startPending && s.live) {
        s.startPending = true;
        pendingStart_.push_back(Ref<Component>(&c));
    }
    return true;
}

bool Engine::goDead(Component& c) {
    auto& s = c.state();
    s.live = false;
    refreshTick(c);
    return call(c, Hook::Disabled);
}

void Engine::creationPass(SceneObject& root) {
    Busy busy(*this, "a creation pass");
    // A freshly built subtree: every flag is worked out from scratch.
    clearActivity(root);
    propagateActive(root);
}

void Engine::clearActivity(SceneObject& object) {
    object.setActiveInHierarchyFlag(false);
    for (SceneObject* child : object.children()) clearActivity(*child);
}

// The flags first, hooks after: every object's flag is right before any hook runs, so a hook
// sees the hierarchy as it is (`Instance`, a re-parent, a lookup) wherever the walk stands.
void Engine::propagateActive(SceneObject& object) {
    const std::size_t base = walk_.size();
    SceneObject* parent = object.parent();
    markActivity(object, !parent || parent->activeInHierarchy());
    reconcileMarked(base);
}

void Engine::markActivity(SceneObject& object, bool parentActive) {
    const bool now = parentActive && object.activeSelf();
    if (now == object.activeInHierarchy()) return;  // and so is everything below it
    object.setActiveInHierarchyFlag(now);
    walk_.push_back(object.id());
    for (SceneObject* child : object.children()) markActivity(*child, now);
}

void Engine::reconcileMarked(std::size_t base) {
    // The objects whose flag changed, as they stood when the walk began and in file order, each
    // once: one that a hook re-parented is still visited, one destroyed meanwhile is skipped.
    const std::size_t end = walk_.size();
    for (std::size_t i = base; i < end; ++i) {
        if (hooksOff()) break;
        if (SceneObject* object = objectAt(walk_[i])) reconcile(*object);
    }
    CB_ASSERT(walk_.size() == end);
    walk_.resize(base);
}

void Engine::reconcile(SceneObject& object) {
    // Against the flag as it is when each component is reached: a hook may have changed it again,
    // and then the walk that changed it has done (or will do) the rest. A hook may also destroy
    // the object at once: the walk over its components stops, and nothing here reads it again
    // after a hook without asking whether the component is still there.
    visitComponents(object, [&](Component& c) {
        if (hooksOff()) return false;
        auto& s = c.state();
        if (object.activeInHierarchy()) {
            if (s.destroyPending) return true;
            if (createComponent(c) && dueToGoLive(c)) goLive(c);
        } else {
            if (s.live && !goDead(c)) return true;
            if (c.state().routines) {
                // Cleared first: a stopped routine's locals may take the component away.
                c.state().routines = 0;
                routines_.stopOwnedBy(c.id());
            }
        }
        return true;
    });
}

template <typename F> void Engine::visitComponents(SceneObject& object, F&& visit) {
    // Walked from a copy of the ids: hooks may add components (not visited) or destroy them, or
    // the object itself (the walk stops).
    const SlotId owner = object.id();
    const std::size_t base = walk_.size();
    for (const auto& c : object.components()) walk_.push_back(c->id());
    const std::size_t end = walk_.size();
    for (std::size_t i = base; i < end && SlotTable::lookup(owner); ++i) {
        Component* c = componentAt(walk_[i]);
        if (c && !visit(*c)) break;
    }
    CB_ASSERT(walk_.size() == end);
    walk_.resize(base);
}

void Engine::setActive(SceneObject& object, bool active) {
    if (&object.engine() != this) return object.engine().setActive(object, active);
    if (object.activeSelf() == active) return;
    object.setActiveSelfFlag(active);
    if (building() || hooksOff()) return;
    Busy busy(*this, "setActive");
    propagateActive(object);
}

void Engine::setEnabled(Component& c, bool enabled) {
    if (&c.engine() != this) return c.engine().setEnabled(c, enabled);
    if (building()) return;
    Busy busy(*this, "setEnabled");
    if (!enabled) {
        // Whatever the walks are doing: in the middle of one, the object's flag may already read
        // inactive while this component has not been disabled yet.
        if (c.state().live) goDead(c);
        return;
    }
    if (hooksOff() || !c.object().activeInHierarchy() || c.state().live || c.state().destroyPending) return;
    if (createComponent(c) && dueToGoLive(c)) goLive(c);
}

void Engine::setParent(SceneObject& object, SceneObject* parent, bool keepWorldPose) {
    if (&object.engine() != this) return object.engine().setParent(object, parent, keepWorldPose);
    if (parent == object.parent()) return;
    if (parent && (parent == &object || parent->isDescendantOf(object))) {
        Log::warning(object.path(), ": cannot be made a child of its own descendant ", parent->path());
        return;
    }
    // Each scene frees its own objects: a child under another scene's object (another engine's,
    // or a scene not yet loaded) would outlive its parent, or be freed under a walk of this one.
    if (parent && &parent->scene() != &object.scene()) {
        Log::warning(object.path(), ": cannot be made a child of ", parent->path(), ", an object of another ",
                     &parent->engine() == &object.engine() ? "scene" : "engine");
        return;
    }
    Vec3 position = object.transform().position();
    Quat rotation = object.transform().rotation();
    Vec3 lossy = object.transform().lossyScale();
    if (SceneObject* old = object.parent()) old->unlinkChild(&object);
    else object.scene().unlinkRoot(&object);
    object.setParentLink(parent);
    if (parent) parent->linkChild(&object, parent->childCount());
    else object.scene().linkRoot(&object, object.scene().roots().size());
    if (keepWorldPose) {
        object.transform().setPosition(position);
        object.transform().setRotation(rotation);
        Vec3 parentScale = parent ? parent->transform().lossyScale() : Vec3::one();
        auto d = [](float a, float b) { return b != 0 ? a / b : a; };
        object.transform().setLocalScale(
            {d(lossy.x, parentScale.x), d(lossy.y, parentScale.y), d(lossy.z, parentScale.z)});
    }
    if (building() || hooksOff()) return;
    Busy busy(*this, "setParent");
    propagateActive(object);
}

void Engine::destroy(SceneObject& object) {
    if (&object.engine() != this) return object.engine().destroy(object);
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    pendingDestroy_.push_back(object.id());
}

void Engine::destroy(Component& component) {
    if (&component.engine() != this) return component.engine().destroy(component);
    if (component.state().destroyPending) return;
    component.state().destroyPending = true;
    pendingDestroy_.push_back(component.id());
}

void Engine::destroyImmediate(SceneObject& object) {
    if (&object.engine() != this) return object.engine().destroyImmediate(object);
    Busy busy(*this, "destroyImmediate");
    destroyNow(object);
}

void Engine::markDestroying(SceneObject& object, std::uint32_t walk) {
    // What is destroying already belongs to this walk (and is marked from its own entry) or to
    // one further up the stack, which frees it and marks what comes under it.
    for (SceneObject* child : object.children()) {
        if (child->destroying_) continue;
        child->destroying_ = true;
        child->destroyWalk_ = walk;
        walk_.push_back(child->id());
        markDestroying(*child, walk);
    }
}

void Engine::destroyNow(SceneObject& object) {
    const SlotId id = object.id();
    if (object.destroying_) return;  // already on its way out, from further up the stack
    // First as a deactivation: a disabled hook may still move a child out of the way (back to a
    // pool), and that child stays.
    if (object.activeInHierarchy()) {
        object.setActiveSelfFlag(false);
        propagateActive(object);
    }
    SceneObject* root = objectAt(id);
    if (!root || root->destroying_) return;
    if (++destroyWalks_ == 0) destroyWalks_ = 1;
    const std::uint32_t walk = destroyWalks_;
    // Then what is under it goes with it, and so does whatever the destroy hooks put under any of
    // those: rounds until a round finds nothing new. No child outlives its parent.
    const std::size_t base = walk_.size();
    root->destroying_ = true;
    root->destroyWalk_ = walk;
    walk_.push_back(id);
    markDestroying(*root, walk);
    std::size_t next = base;
    while (next < walk_.size()) {
        const std::size_t end = walk_.size();
        // All marked first, so that a hook bringing any of them back enables none of them again.
        for (std::size_t i = next; i < end; ++i)
            if (SceneObject* o = objectAt(walk_[i]))
                for (const auto& c : o->components()) c->state().destroyPending = true;
        for (; next < end; ++next) {
            SceneObject* o = objectAt(walk_[next]);
            if (!o) continue;
            visitComponents(*o, [&](Component& c) {
                auto& s = c.state();
                if (s.live && !goDead(c)) return true;
                if (s.created && !s.destroyed) {
                    s.destroyed = true;
                    if (!call(c, Hook::Destroyed)) return true;
                }
                forgetComponent(c);
                return true;
            });
        }
        for (std::size_t i = base; i < end; ++i)
            if (SceneObject* o = objectAt(walk_[i])) markDestroying(*o, walk);
    }
    // Unlinked from what stays, then freed: parents and children both go, in any order. A child
    // still linked here that another walk frees (one further up the stack, whose hook destroyed
    // this ancestor) loses the link to its parent, which goes now.
    for (std::size_t i = base; i < walk_.size(); ++i) {
        SceneObject* o = objectAt(walk_[i]);
        if (!o) continue;
        if (SceneObject* parent = o->parent()) {
            if (parent->destroyWalk_ != walk || !parent->destroying_) parent->unlinkChild(o);
        } else {
            o->scene().unlinkRoot(o);
        }
    }
    for (std::size_t i = base; i < walk_.size(); ++i) {
        SceneObject* o = objectAt(walk_[i]);
        if (!o) continue;
        for (SceneObject* child : o->children())
            if (child->destroyWalk_ != walk) child->setParentLink(nullptr);
    }
    for (std::size_t i = base; i < walk_.size(); ++i) {
        SceneObject* o = objectAt(walk_[i]);
        if (!o) continue;
        o->setParentLink(nullptr);
        // Nothing freed may still be listed for ticks.
        for (const auto& c : o->components())
            CB_ASSERT(c->state().tickIndex == kNoIndex && c->state().lateTickIndex == kNoIndex);
        if (adding_ == 0) {
            o->scene().freeObject(*o);
            continue;
        }
        for (const auto& c : o->components()) c->releaseSlot();
        o->releaseSlot();
        parked_.push_back(o->scene().takeObject(*o));
    }
    walk_.resize(base);
}

void Engine::destroyComponentNow(Component& c) {
    // Each hook may destroy the component's object at once, and the component with it (its hooks
    // then come from that destroy, once each): nothing is read after one without asking.
    const SlotId id = c.id();
    auto& s = c.state();
    s.destroyPending = true;
    if (s.live && !goDead(c)) return;
    if (s.created && !s.destroyed) {
        s.destroyed = true;
        if (!call(c, Hook::Destroyed)) return;
    }
    forgetComponent(c);
    if (!alive(id)) return;
    auto& list = c.object().mutableComponents();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void Engine::forgetComponent(Component& c) {
    auto& s = c.state();
    if (s.tickIndex < tickers_.size() && tickers_[s.tickIndex].component == &c) {
        tickers_[s.tickIndex] = {nullptr, kNeverTicks};
        tickListsDirty_ = true;
    }
    if (s.lateTickIndex < lateTickers_.size() && lateTickers_[s.lateTickIndex].component == &c) {
        lateTickers_[s.lateTickIndex] = {nullptr, kNeverTicks};
        tickListsDirty_ = true;
    }
    s.tickIndex = s.lateTickIndex = kNoIndex;
    s.live = false;
    s.routines = 0;
    // Last: the destructors of what these let go of may take the component away.
    const SlotId id = c.id();
    routines_.stopOwnedBy(id);
    delayedCalls_.cancelOwnedBy(id);
}

// ---- routines and delayed calls ---------------------------------------------------------------

RoutineId Engine::startRoutine(Component& owner, Routine routine) {
    if (&owner.engine() != this) return owner.engine().startRoutine(owner, std::move(routine));
    if (!owner.object().activeInHierarchy() || hooksOff()) {
        Log::warning(owner.object().path(), ": ", owner.className(),
                     " cannot start a routine while its object is inactive");
        return {};
    }
    // Its routines have been stopped for good already (a destroy hook brought the object back).
    if (owner.object().destroying_ || owner.state().destroyed) return {};
    Busy busy(*this, "startRoutine");
    ++owner.state().routines;
    return routines_.start(std::move(routine), owner.id(), time_);
}

void Engine::stopRoutine(RoutineId id) {
    Busy busy(*this, "stopRoutine");
    routines_.stop(id);
}

void Engine::stopRoutines(Component& owner) {
    Busy busy(*this, "stopAllRoutines");
    owner.state().routines = 0;
    routines_.stopOwnedBy(owner.id());
}

void Engine::invoke(Component& owner, double seconds, std::function<void()> call) {
    if (&owner.engine() != this) return owner.engine().invoke(owner, seconds, std::move(call));
    if (hooksOff() || owner.object().destroying_ || owner.state().destroyed) return;
    delayedCalls_.schedule(time_.time() + std::max(0.0, seconds), owner.id(), std::move(call));
}

void Engine::cancelInvokes(Component& owner) {
    Busy busy(*this, "cancelInvokes");
    delayedCalls_.cancelOwnedBy(owner.id());
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::tearDown(Scene& scene) {
    callSystems("a system's teardown", [&](EngineSystem& s) { s.sceneTearingDown(scene); });
    tearingDown_ = true;
    routines_.clear();
    delayedCalls_.clear();
    // Every object as the scene stood when teardown began, each once, whatever the hooks move.
    // A hook may destroy objects at once: those already torn down get no hook twice, the others
    // get the rest of theirs from that destroy.
    const std::size_t base = walk_.size();
    scene.forEachObject([&](SceneObject& o) { walk_.push_back(o.id()); });
    const std::size_t end = walk_.size();
    for (std::size_t i = base; i < end; ++i) {
        if (SceneObject* o = objectAt(walk_[i]))
            visitComponents(*o, [&](Component& c) {
                if (c.state().live) goDead(c);
                return true;
            });
    }
    for (std::size_t i = base; i < end; ++i) {
        if (SceneObject* o = objectAt(walk_[i]))
            visitComponents(*o, [&](Component& c) {
                auto& s = c.state();
                if (s.live && !goDead(c)) return true;
                if (s.created && !s.destroyed) {
                    s.destroyed = true;
                    call(c, Hook::Destroyed);
                }
                return true;
            });
    }
    CB_ASSERT(walk_.size() == end);
    walk_.resize(base);
    routines_.clear();
    delayedCalls_.clear();
    tickers_.clear();
    lateTickers_.clear();
    pendingStart_.clear();
    pendingDestroy_.clear();
    tickListsDirty_ = false;
    tearingDown_ = false;
    sceneTornDown_ = true;
}

void Engine::tearDownScene() {
    if (!allowedBetweenFrames("tearDownScene")) return;
    tearDownNow();
}

void Engine::tearDownNow() {
    if (sceneTornDown_ || tearingDown_) return;
    Busy busy(*this, "a teardown");
    tearDown(*scene_);
}

void Engine::activateScene(std::unique_ptr<Scene> scene) {
    if (!allowedBetweenFrames("activateScene")) return;
    installScene(std::move(scene));
}

void Engine::installScene(std::unique_ptr<Scene> scene) {
    Busy busy(*this, "a scene load");
    tearDownNow();
    freeParked();  // while the scene they were made in stands
    scene_ = std::move(scene);
    sceneTornDown_ = false;
    physicsAccumulator_ = 0;
    // All the flags of the new scene before any created hook: `Instance` finds an active object
    // wherever it stands in the file, and a root that re-parents itself skips no other.
    const std::size_t base = walk_.size();
    for (SceneObject* root : scene_->roots()) clearActivity(*root);
    for (SceneObject* root : scene_->roots()) markActivity(*root, true);
    reconcileMarked(base);
    callSystems("a system's scene activation", [&](EngineSystem& s) { s.sceneActivated(*scene_); });
    // What the new scene's hooks destroyed goes before anything of it starts.
    runPendingDestroys();
    startPass();
}

}  // namespace cb
