#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"

namespace cb {

namespace {
// The newest of the live engines; each links to the one made before it and the one after.
Engine* g_current = nullptr;
constexpr std::uint32_t kNoIndex = static_cast<std::uint32_t>(-1);
constexpr std::uint64_t kNeverTicks = static_cast<std::uint64_t>(-1);

SceneObject* objectAt(SlotId id) { return static_cast<SceneObject*>(SlotTable::lookup(id)); }
Component* componentAt(SlotId id) { return static_cast<Component*>(SlotTable::lookup(id)); }
}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(settings), random_(settings.seed), prefs_(std::make_shared<MemoryPrefStore>()),
      scene_(std::make_unique<Scene>(*this, "", -1)), scenes_(*this) {
    previous_ = g_current;
    if (previous_) previous_->next_ = this;
    g_current = this;
}

Engine::~Engine() {
    tearDownScene();
    scene_.reset();
    prefs_->commit();
    // Engines may go in any order; unlinking keeps `current()` on the newest one still alive.
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

// ---- the frame -------------------------------------------------------------------------------

void Engine::runFrame() { runFrame(settings_.frameDelta); }

void Engine::runFrame(double realDelta) {
    time_.beginFrame(realDelta);
    input_.beginFrame(time_.frameCount());
    startPass();
    fixedSteps();
    tickPass(false);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameTick(time_.deltaTimeExact());
    delayedCalls_.fireDue(time_.time());
    routines_.resumeDue(time_);
    tickPass(true);
    endOfFrame();
}

void Engine::startPass() {
    // Walked by index: a start hook may enable more components, which start in this pass too.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c) continue;
        auto& s = c->state();
        s.startPending = false;
        if (s.started || !s.live) continue;
        s.started = true;
        refreshTick(*c);
        c->onStarted();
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
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(Time::kFixedDelta);
    }
}

void Engine::tickPass(bool late) {
    const auto& list = late ? lateTickers_ : tickers_;
    const std::uint64_t frame = time_.frameCount();
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Read before the call: a hook may add tickers and move the list.
        if (list[i].from > frame) continue;
        Component* c = list[i].component;
        if (late) c->onLateTick();
        else c->onTick();
    }
}

void Engine::refreshTick(Component& c) {
    const auto& s = c.state();
    const std::uint64_t from = s.live && s.started ? s.tickableFrom : kNeverTicks;
    if (s.tickIndex < tickers_.size() && tickers_[s.tickIndex].component == &c) tickers_[s.tickIndex].from = from;
    if (s.lateTickIndex < lateTickers_.size() && lateTickers_[s.lateTickIndex].component == &c)
        lateTickers_[s.lateTickIndex].from = from;
}

void Engine::endOfFrame() {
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
    if (tickListsDirty_) compactTickLists();
    scenes_.endOfFrame();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->endOfFrame();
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
    Component& c = *component;
    c.attach(object, info, hookMask);
    object.mutableComponents().push_back(std::move(component));
    // An object on its way out (its destroy hooks running) takes components but gives them no
    // hooks, now or if a hook brings the object back.
    if (object.destroying_) c.state().destroyPending = true;
    if (!building() && object.activeInHierarchy() && !tearingDown_ && !object.destroying_) {
        createComponent(c);
        if (dueToGoLive(c)) goLive(c);
    }
    return c;
}

void Engine::createComponent(Component& c) {
    auto& s = c.state();
    if (s.created) return;
    s.created = true;
    if (s.hooks & hooks::Tick) {
        s.tickIndex = static_cast<std::uint32_t>(tickers_.size());
        tickers_.push_back({&c, kNeverTicks});
    }
    if (s.hooks & hooks::LateTick) {
        s.lateTickIndex = static_cast<std::uint32_t>(lateTickers_.size());
        lateTickers_.push_back({&c, kNeverTicks});
    }
    c.onCreated();
}

bool Engine::dueToGoLive(const Component& c) const {
    // Asked again after the created hook, which may have changed any of it.
    const auto& s = c.state();
    return c.enabled() && !s.live && !s.destroyPending && c.object().activeInHierarchy() && !c.object().destroying_ &&
           !tearingDown_;
}

void Engine::goLive(Component& c) {
    auto& s = c.state();
    s.live = true;
    s.tickableFrom = time_.frameCount() + 1;
    refreshTick(c);
    c.onEnabled();
    if (!s.started && !s.startPending && s.live) {
        s.startPending = true;
        pendingStart_.push_back(Ref<Component>(&c));
    }
}

void Engine::goDead(Component& c) {
    auto& s = c.state();
    s.live = false;
    refreshTick(c);
    c.onDisabled();
}

void Engine::creationPass(SceneObject& root) {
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
        if (tearingDown_) break;
        if (SceneObject* object = objectAt(walk_[i])) reconcile(*object);
    }
    CB_ASSERT(walk_.size() == end);
    walk_.resize(base);
}

void Engine::reconcile(SceneObject& object) {
    // Against the flag as it is when each component is reached: a hook may have changed it again,
    // and then the walk that changed it has done (or will do) the rest.
    visitComponents(object, [&](Component& c) {
        if (tearingDown_) return false;
        auto& s = c.state();
        if (object.activeInHierarchy()) {
            if (s.destroyPending) return true;
            createComponent(c);
            if (dueToGoLive(c)) goLive(c);
        } else {
            if (s.live) goDead(c);
            if (c.state().routines) {
                routines_.stopOwnedBy(c.id());
                c.state().routines = 0;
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
    if (object.activeSelf() == active) return;
    object.setActiveSelfFlag(active);
    if (building() || tearingDown_) return;
    propagateActive(object);
}

void Engine::setEnabled(Component& c, bool enabled) {
    if (building()) return;
    if (!enabled) {
        // Whatever the walks are doing: in the middle of one, the object's flag may already read
        // inactive while this component has not been disabled yet.
        if (c.state().live) goDead(c);
        return;
    }
    if (tearingDown_ || !c.object().activeInHierarchy() || c.state().live || c.state().destroyPending) return;
    createComponent(c);
    if (dueToGoLive(c)) goLive(c);
}

void Engine::setParent(SceneObject& object, SceneObject* parent, bool keepWorldPose) {
    if (parent == object.parent()) return;
    if (parent && (parent == &object || parent->isDescendantOf(object))) {
        Log::warning(object.path(), ": cannot be made a child of its own descendant ", parent->path());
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
    if (building() || tearingDown_) return;
    propagateActive(object);
}

void Engine::destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    pendingDestroy_.push_back(object.id());
}

void Engine::destroy(Component& component) {
    if (component.state().destroyPending) return;
    component.state().destroyPending = true;
    pendingDestroy_.push_back(component.id());
}

void Engine::destroyImmediate(SceneObject& object) { destroyNow(object); }

void Engine::markDestroying(SceneObject& object) {
    if (!object.destroying_) {
        object.destroying_ = true;
        walk_.push_back(object.id());
    }
    for (SceneObject* child : object.children()) markDestroying(*child);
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
    // Then what is under it goes with it, and so does whatever the destroy hooks put under any of
    // those: rounds until a round finds nothing new. No child outlives its parent.
    const std::size_t base = walk_.size();
    markDestroying(*root);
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
                if (c.state().live) goDead(c);
                if (c.state().created) c.onDestroyed();
                forgetComponent(c);
                return true;
            });
        }
        for (std::size_t i = base; i < end; ++i)
            if (SceneObject* o = objectAt(walk_[i])) markDestroying(*o);
    }
    // Unlinked from what stays, then freed: parents and children both go, in any order.
    for (std::size_t i = base; i < walk_.size(); ++i) {
        SceneObject* o = objectAt(walk_[i]);
        if (!o) continue;
        if (SceneObject* parent = o->parent()) {
            if (!parent->destroying_) parent->unlinkChild(o);
        } else {
            o->scene().unlinkRoot(o);
        }
        o->setParentLink(nullptr);
    }
    for (std::size_t i = base; i < walk_.size(); ++i) {
        SceneObject* o = objectAt(walk_[i]);
        if (!o) continue;
        // Nothing freed may still be listed for ticks.
        for (const auto& c : o->components())
            CB_ASSERT(c->state().tickIndex == kNoIndex && c->state().lateTickIndex == kNoIndex);
        o->scene().freeObject(*o);
    }
    walk_.resize(base);
}

void Engine::destroyComponentNow(Component& c) {
    if (c.state().live) goDead(c);
    if (c.state().created) c.onDestroyed();
    forgetComponent(c);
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
    routines_.stopOwnedBy(c.id());
    delayedCalls_.cancelOwnedBy(c.id());
}

// ---- routines and delayed calls ---------------------------------------------------------------

RoutineId Engine::startRoutine(Component& owner, Routine routine) {
    if (!owner.object().activeInHierarchy() || tearingDown_) {
        Log::warning(owner.object().path(), ": ", owner.className(),
                     " cannot start a routine while its object is inactive");
        return {};
    }
    // Its routines have been stopped for good already (a destroy hook brought the object back).
    if (owner.object().destroying_) return {};
    ++owner.state().routines;
    return routines_.start(std::move(routine), owner.id(), time_);
}

void Engine::invoke(Component& owner, double seconds, std::function<void()> call) {
    if (tearingDown_ || owner.object().destroying_) return;
    delayedCalls_.schedule(time_.time() + std::max(0.0, seconds), owner.id(), std::move(call));
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::tearDown(Scene& scene) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneTearingDown(scene);
    tearingDown_ = true;
    routines_.clear();
    delayedCalls_.clear();
    // Every object as the scene stood when teardown began, each once, whatever the hooks move.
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
                if (c.state().live) goDead(c);
                if (c.state().created) c.onDestroyed();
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
    if (!sceneTornDown_) tearDown(*scene_);
}

void Engine::activateScene(std::unique_ptr<Scene> scene) {
    tearDownScene();
    scene_ = std::move(scene);
    sceneTornDown_ = false;
    physicsAccumulator_ = 0;
    // All the flags of the new scene before any created hook: `Instance` finds an active object
    // wherever it stands in the file, and a root that re-parents itself skips no other.
    const std::size_t base = walk_.size();
    for (SceneObject* root : scene_->roots()) clearActivity(*root);
    for (SceneObject* root : scene_->roots()) markActivity(*root, true);
    reconcileMarked(base);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneActivated(*scene_);
    startPass();
}

}  // namespace cb
