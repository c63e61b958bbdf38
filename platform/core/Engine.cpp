#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"

namespace cb {

namespace {
Engine* g_current = nullptr;
constexpr std::uint32_t kNoIndex = static_cast<std::uint32_t>(-1);
constexpr std::uint64_t kNeverTicks = static_cast<std::uint64_t>(-1);
}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(settings),
      random_(settings.seed),
      prefs_(std::make_shared<MemoryPrefStore>()),
      scene_(std::make_unique<Scene>(*this, "", -1)), scenes_(*this) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    tearDown(*scene_);
    scene_.reset();
    prefs_->commit();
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
    if (time_.timeScale() <= 0) return;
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
    if (!building() && object.activeInHierarchy() && !tearingDown_) {
        createComponent(c);
        if (c.enabled() && object.activeInHierarchy() && !c.state().live) goLive(c);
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
    SceneObject* parent = root.parent();
    // The flag is recomputed from scratch for a freshly built subtree.
    root.setActiveInHierarchyFlag(false);
    propagateActive(root, !parent || parent->activeInHierarchy());
}

void Engine::propagateActive(SceneObject& object, bool parentActive) {
    const bool now = parentActive && object.activeSelf();
    if (now == object.activeInHierarchy()) return;
    object.setActiveInHierarchyFlag(now);
    auto& components = object.mutableComponents();
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (object.activeInHierarchy() != now || tearingDown_) return;  // a hook changed it again
        Component& c = *components[i];
        if (c.state().destroyPending && now) continue;
        if (now) {
            createComponent(c);
            if (c.enabled() && !c.state().live && object.activeInHierarchy()) goLive(c);
        } else {
            if (c.state().live) goDead(c);
            if (c.state().routines) {
                routines_.stopOwnedBy(c.id());
                c.state().routines = 0;
            }
        }
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        if (object.activeInHierarchy() != now) return;
        propagateActive(*object.children()[i], now);
    }
}

void Engine::setActive(SceneObject& object, bool active) {
    if (object.activeSelf() == active) return;
    object.setActiveSelfFlag(active);
    if (building() || tearingDown_) return;
    SceneObject* parent = object.parent();
    bool parentActive = !parent || parent->activeInHierarchy();
    if ((parentActive && active) != object.activeInHierarchy()) propagateActive(object, parentActive);
}

void Engine::setEnabled(Component& c, bool enabled) {
    if (building() || tearingDown_ || !c.object().activeInHierarchy() || c.state().destroyPending) return;
    if (enabled && !c.state().live) {
        createComponent(c);
        if (c.enabled()) goLive(c);
    } else if (!enabled && c.state().live) {
        goDead(c);
    }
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
        object.transform().setLocalScale({d(lossy.x, parentScale.x), d(lossy.y, parentScale.y), d(lossy.z, parentScale.z)});
    }
    if (building() || tearingDown_) return;
    bool parentActive = !parent || parent->activeInHierarchy();
    if ((parentActive && object.activeSelf()) != object.activeInHierarchy()) propagateActive(object, parentActive);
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

void Engine::destroyHooks(SceneObject& object) {
    for (std::size_t i = 0; i < object.components().size(); ++i) {
        Component& c = *object.components()[i];
        if (c.state().created) c.onDestroyed();
        forgetComponent(c);
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) destroyHooks(*object.children()[i]);
}

void Engine::destroyNow(SceneObject& object) {
    SlotId id = object.id();
    if (object.activeInHierarchy()) {
        object.setActiveSelfFlag(false);
        propagateActive(object, false);
    }
    if (!SlotTable::lookup(id)) return;
    destroyHooks(object);
    if (!SlotTable::lookup(id)) return;
    // Children go with their parent; free the deepest first so no object outlives its parent.
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (SceneObject* c : o->children()) stack.push_back(c);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->scene().freeObject(**it);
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
    ++owner.state().routines;
    return routines_.start(std::move(routine), owner.id(), time_);
}

void Engine::invoke(Component& owner, double seconds, std::function<void()> call) {
    if (tearingDown_) return;
    delayedCalls_.schedule(time_.time() + std::max(0.0, seconds), owner.id(), std::move(call));
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::tearDown(Scene& scene) {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneTearingDown(scene);
    tearingDown_ = true;
    routines_.clear();
    delayedCalls_.clear();
    scene.forEachObject([&](SceneObject& o) {
        for (const auto& c : o.components())
            if (c->state().live) goDead(*c);
    });
    scene.forEachObject([&](SceneObject& o) {
        for (const auto& c : o.components())
            if (c->state().created) c->onDestroyed();
    });
    routines_.clear();
    delayedCalls_.clear();
    tickers_.clear();
    lateTickers_.clear();
    pendingStart_.clear();
    pendingDestroy_.clear();
    tickListsDirty_ = false;
    tearingDown_ = false;
}

void Engine::activateScene(std::unique_ptr<Scene> scene) {
    tearDown(*scene_);
    scene_ = std::move(scene);
    physicsAccumulator_ = 0;
    for (std::size_t i = 0; i < scene_->roots().size(); ++i) {
        SceneObject* root = scene_->roots()[i];
        root->setActiveInHierarchyFlag(false);
        propagateActive(*root, true);
    }
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneActivated(*scene_);
    startPass();
}

}  // namespace cb
