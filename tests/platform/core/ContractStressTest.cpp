// The engine contract under random changes from every hook: components of small random scenes
// activate, deactivate, re-parent, spawn, destroy (deferred, and at once: their own object, their
// parent, a sibling, anything else), add components, start routines, schedule and cancel calls
// and ask for scene loads at random, and so do the destructors of their routines' locals and of
// their calls' captures; between frames, scenes are loaded and torn down at once. The contract is
// checked as hooks arrive and after every frame. A failure names the seed that reproduces it
// (CELLBLOCK_STRESS_SEED runs just that one; CELLBLOCK_STRESS_SECONDS runs for longer than 3 s).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
// Defined only when the compiler reports AddressSanitizer through __has_feature; it guards the
// uses of the sanitizer's own interface further down.
#define CB_STRESS_UNDER_ASAN 1
#endif
#endif

namespace cb {
namespace {

// Plays many short games of random changes, one per seed, and collects breaches of the hook order
// as text. runOnce makes a World and an Engine, and each frame goes through World::stir,
// Engine::runFrame and checkAfterFrame. Components of type Chaos note in a Record what they were
// told, report a hook that does not fit it, then call World::act, whose changes can set off more
// hooks. The random choices come from the World's generator, so adding or moving a draw changes
// what a seed plays. The World must outlive its Engine, because teardown calls hooks as well.
class Chaos;

// What each component has been told, checked against what it is told next.
struct Record {
    bool created = false;
    // True between an enabled hook and the disabled hook that answers it.
    bool live = false;
    bool started = false;
    bool destroyed = false;
    // The two frame numbers let ticked refuse a tick in the same frame as creation or enabling.
    std::uint64_t createdFrame = 0;
    std::uint64_t enabledFrame = 0;
};

// The index fills the upper 32 bits and the generation the lower: index 3 with generation 2 gives
// 0x0000000300000002. The same index under another generation therefore gets its own record.
std::uint64_t keyOf(SlotId id) { return (std::uint64_t{id.index} << 32) | id.generation; }

class World {
public:
    // Components are added without constructor arguments, so a new Chaos finds its world here. A
    // World must exist before the first component is made.
    static inline World* active = nullptr;

    explicit World(std::uint64_t seed) : rng_(seed) { active = this; }
    ~World() {
        if (active == this) active = nullptr;
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine* engine = nullptr;
    std::vector<std::string> violations;
    std::vector<Ref<Component>> destroyedThisFrame;
    struct Started {
        Ref<Component> owner;
        RoutineId id;
    };
    std::vector<Started> routines;
    std::unordered_map<std::uint64_t, Record> records;
    // Delayed calls are numbered as they are scheduled; a component's calls numbered up to its
    // mark here were cancelled and must never fire.
    std::uint64_t calls = 0;
    std::unordered_map<std::uint64_t, std::uint64_t> cancelledUpTo;
    int spawned = 0;
    long acts = 0;       // changes made, to show the runs did something
    long immediate = 0;  // destroys at once, from hooks and destructors

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // The bounds are inclusive, giving 0 to n - 1. n must be at least 1, so callers check for
    // empty lists first.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double seconds(double most) { return std::uniform_real_distribution<double>(0, most)(rng_); }

    void fail(const Component& c, const std::string& what) {
        if (violations.size() < 20)
            violations.push_back("frame " + std::to_string(engine->time().frameCount()) + ", " + c.object().path() +
                                 ": " + what);
    }

    // A random object of the loaded scene (also one on its way out), or null.
    SceneObject* anyObject() {
        // Gathered anew on each call, because the change made just before may have added or
        // removed objects. The pointers are not meant to be kept from one call to the next.
        scratch_.clear();
        engine->scene().forEachObject([&](SceneObject& o) { scratch_.push_back(&o); });
        return scratch_.empty() ? nullptr : scratch_[static_cast<std::size_t>(pick(static_cast<int>(scratch_.size())))];
    }
    // Picks an object first and then one of its components, so components on crowded objects are
    // chosen less often. Null also when the chosen object has no component.
    Component* anyComponent() {
        SceneObject* o = anyObject();
        if (!o || o->components().empty()) return nullptr;
        return o->components()[static_cast<std::size_t>(pick(static_cast<int>(o->components().size())))].get();
    }

    void act(Chaos& self);
    void destroyAtOnce(Chaos& self);
    void schedule(Chaos& owner);
    void cancel(Component& owner);
    // Between frames, as input would: a few changes made from outside any hook, and new objects
    // when the scene runs low.
    void stir();
    void buildInto(Scene& scene);

private:
    std::mt19937_64 rng_;
    std::vector<SceneObject*> scratch_;
    // How many act calls are nested right now, through hooks that their changes set off.
    int depth_ = 0;
};

class Chaos : public Component {
public:
    World* world = World::active;

    void onCreated() override {
        Record& r = record();
        if (r.created) world->fail(*this, "created twice");
        if (!object().activeInHierarchy()) world->fail(*this, "created on an inactive object");
        // The record is updated before act runs, here and in the other hooks: act may disable or
        // destroy this very component, and the nested hook must find the new state.
        r.created = true;
        r.createdFrame = frame();
        world->act(*this);
    }
    void onEnabled() override {
        Record& r = record();
        if (r.live) world->fail(*this, "enabled twice without disabled");
        if (!r.created || r.destroyed) world->fail(*this, "enabled outside its life");
        if (!object().activeInHierarchy() || !enabled()) world->fail(*this, "enabled while inactive or disabled");
        r.live = true;
        r.enabledFrame = frame();
        world->act(*this);
    }
    void onStarted() override {
        Record& r = record();
        if (r.started) world->fail(*this, "started twice");
        if (!r.live) world->fail(*this, "started while not enabled");
        r.started = true;
        world->act(*this);
    }
    void onTick() override { ticked("tick"); }
    void onLateTick() override { ticked("late tick"); }
    void onDisabled() override {
        Record& r = record();
        if (!r.live) world->fail(*this, "disabled without enabled");
        r.live = false;
        world->act(*this);
    }
    void onDestroyed() override {
        Record& r = record();
        // The disabled hook has to come first, so live must already be false here.
        if (r.live) world->fail(*this, "destroyed while enabled");
        if (!r.created || r.destroyed) world->fail(*this, "destroyed outside its life");
        r.destroyed = true;
        // The handle is taken while the component still exists, so that checkAfterFrame can see
        // whether it goes null.
        world->destroyedThisFrame.emplace_back(this);
        world->act(*this);
    }

    // What a routine's local or a call's capture does as it goes: anything a hook may do.
    struct Parting {
        World* world = nullptr;
        Ref<Chaos> owner;
        ~Parting() {
            if (Chaos* c = owner.get(); c && world && world->chance(0.5)) world->act(*c);
        }
    };

    Routine wander(int steps) {
        // Nothing of `this` is read after a change: the change may have taken it away, and then
        // the routine was stopped and is not resumed again.
        World* w = world;
        Ref<Chaos> self(this);
        Parting parting{w, self};
        for (int i = 0; i < steps; ++i) {
            if (w->chance(0.3)) co_await nextFrame();
            else co_await waitSeconds(w->seconds(0.1));
            Chaos* me = self.get();
            if (!me) co_return;
            if (!me->object().activeInHierarchy()) w->fail(*me, "a routine ran on an inactive object");
            w->act(*me);
        }
    }

private:
    // Creates an empty record the first time a component is seen. checkAfterFrame uses find
    // instead, so that checking adds no records.
    Record& record() { return world->records[keyOf(id())]; }
    std::uint64_t frame() const { return engine().time().frameCount(); }
    void ticked(const char* what) {
        Record& r = record();
        if (!r.live || !r.started) world->fail(*this, std::string(what) + " while not enabled and started");
        if (!object().activeInHierarchy()) world->fail(*this, std::string(what) + " on an inactive object");
        // A component created or enabled in frame 10 may tick in frame 11 at the earliest.
        if (r.createdFrame >= frame() || r.enabledFrame >= frame())
            world->fail(*this, std::string(what) + " in the frame it was created or enabled");
        // Ticks come far more often than other hooks, so only about one in fifty makes a change.
        if (world->chance(0.02)) world->act(*this);
    }
};

void World::act(Chaos& self) {
    // Bounded, so that a chain of hooks acting on one another ends.
    if (depth_ >= 4 || !chance(0.5)) return;
    ++depth_;
    ++acts;
    Engine& e = *engine;
    switch (pick(16)) {
        case 0:
        case 1:
            if (SceneObject* o = anyObject()) o->setActive(chance(0.5));
            break;
        case 2:
        case 3:
            if (SceneObject* o = anyObject()) o->setParent(chance(0.2) ? nullptr : anyObject(), chance(0.5));
            break;
        case 4:
            if (spawned < 400 && e.scene().objectCount() < 60) {
                ++spawned;
                auto& o = e.createObject("Spawned", chance(0.7) ? anyObject() : nullptr);
                o.setActive(chance(0.8));
                o.addComponent<Chaos>();
            }
            break;
        case 5:
            if (SceneObject* o = anyObject()) o->destroy();
            break;
        case 6:
            if (Component* c = anyComponent(); c && chance(0.5)) e.destroy(*c);
            break;
        case 7:
            if (SceneObject* o = anyObject(); o && o->components().size() < 6) o->addComponent<Chaos>();
            break;
        case 8:
            if (Component* c = anyComponent()) c->setEnabled(chance(0.6));
            break;
        case 9:
            if (self.object().activeInHierarchy())
                if (RoutineId id = self.startRoutine(self.wander(1 + pick(5))))
                    routines.push_back({Ref<Component>(&self), id});
            break;
        case 10: schedule(self); break;
        case 11:
            if (chance(0.1)) e.scenes().loadScene(chance(0.5) ? "A" : "B");
            break;
        case 12:
        case 13: destroyAtOnce(self); break;
        case 14:
            if (Component* c = anyComponent()) cancel(*c);
            break;
        case 15:
            if (auto* c = dynamic_cast<Chaos*>(anyComponent())) schedule(*c);
            break;
    }
    --depth_;
}

void World::schedule(Chaos& owner) {
    const std::uint64_t number = ++calls;
    const std::uint64_t key = keyOf(owner.id());
    // Its capture acts too as it goes: when the call has fired, been cancelled or been dropped.
    auto parting = std::make_shared<Chaos::Parting>();  // made in place: a copy's original would act
    parting->world = this;
    parting->owner = Ref<Chaos>(&owner);
    owner.invoke(seconds(0.2), [this, number, key, parting, target = Ref<Chaos>(&owner)] {
        Chaos* c = target.get();
        if (!c) return;
        if (auto it = cancelledUpTo.find(key); it != cancelledUpTo.end() && number <= it->second)
            fail(*c, "a cancelled call fired");
        act(*c);
    });
}

void World::cancel(Component& owner) {
    // Calls scheduled from here on (by the destructors of what the cancel lets go of) stand.
    cancelledUpTo[keyOf(owner.id())] = calls;
    owner.cancelInvokes();
}

void World::destroyAtOnce(Chaos& self) {
    // Its own object, its parent, a sibling, or anything else.
    SceneObject& own = self.object();
    SceneObject* target = nullptr;
    switch (pick(4)) {
        case 0: target = &own; break;
        case 1: target = own.parent(); break;
        case 2: {
            // (none for a dying object unlinked already)
            const auto& siblings = own.parent() ? own.parent()->children() : own.scene().roots();
            if (!siblings.empty()) target = siblings[static_cast<std::size_t>(pick(static_cast<int>(siblings.size())))];
            break;
        }
        case 3:
            for (int tries = 0; tries < 4 && !target; ++tries) {
                SceneObject* o = anyObject();
                if (o && o != &own && !o->isDescendantOf(own) && !own.isDescendantOf(*o)) target = o;
            }
            break;
    }
    if (!target || engine->scene().objectCount() < 4) return;
    ++immediate;
    Ref<SceneObject> gone(target);
    engine->destroyImmediate(*target);
    // Gone at once, unless its destroy was under way already further up the stack.
    if (SceneObject* still = gone.get())
        for (const auto& c : still->components())
            if (!c->destroyPending())
                violations.push_back(still->path() + ": still there after destroyImmediate, and not on its way out");
}

void World::stir() {
    Engine& e = *engine;
    depth_ = 0;
    // Now and then a load at once, or a teardown, with changes made to the torn-down scene and a
    // frame run on it before the next load: none of it may give a hook.
    if (chance(0.02)) {
        e.scenes().loadNow(chance(0.5) ? "A" : "B");
    } else if (chance(0.01)) {
        SceneAssembly::tearDownScene(e);
        auto& o = e.createObject("AfterTeardown", chance(0.5) ? anyObject() : nullptr);
        o.addComponent<Chaos>();
        if (SceneObject* other = anyObject()) other->setActive(!other->activeSelf());
        if (chance(0.5)) e.runFrame();
        e.scenes().loadNow(chance(0.5) ? "A" : "B");
    }
    if (e.scene().objectCount() < 8) {
        auto& o = e.createObject("Fresh", chance(0.5) ? anyObject() : nullptr);
        o.addComponent<Chaos>();
    }
    for (int i = pick(4); i > 0; --i) {
        Component* c = anyComponent();
        if (!c) break;
        depth_ = 0;
        if (chance(0.5)) {
            if (SceneObject* o = anyObject()) o->setActive(!o->activeSelf());
        } else if (auto* chaos = dynamic_cast<Chaos*>(c)) {
            act(*chaos);
        }
    }
}

// Makes 4 to 11 objects with one or two components each. A parent is chosen only from objects
// already made, so the tree cannot contain a loop.
void World::buildInto(Scene& scene) {
    std::vector<SceneObject*> made;
    const int count = 4 + pick(8);
    for (int i = 0; i < count; ++i) {
        SceneObject* parent =
            made.empty() || chance(0.3) ? nullptr : made[static_cast<std::size_t>(pick(static_cast<int>(made.size())))];
        auto& o = engine->createObjectIn(scene, "O" + std::to_string(i), parent);
        o.setActive(chance(0.8));
        for (int c = 1 + pick(2); c > 0; --c) o.addComponent<Chaos>().setEnabled(chance(0.85));
        made.push_back(&o);
    }
}

// After a frame: the flags agree with the hierarchy, every component's state with its object,
// no routine of an inactive object runs, and no handle reads what was destroyed.
void checkAfterFrame(World& w) {
    Engine& e = *w.engine;
    if (e.sceneTornDown()) return;  // nothing of a torn-down scene gets hooks
    e.scene().forEachObject([&](SceneObject& o) {
        const bool expected = o.activeSelf() && (!o.parent() || o.parent()->activeInHierarchy());
        if (o.activeInHierarchy() != expected)
            w.violations.push_back(o.path() + ": active flag disagrees with the hierarchy");
        for (const auto& c : o.components()) {
            auto it = w.records.find(keyOf(c->id()));
            const Record r = it == w.records.end() ? Record{} : it->second;
            if (r.live && (!o.activeInHierarchy() || !c->enabled()))
                w.violations.push_back(o.path() +
                                       ": a component stayed enabled on an inactive object or while disabled" +
                                       (c->enabled() ? "" : " (disabled)") + (c->destroyPending() ? " (pending)" : "") +
                                       (c->live() ? " (live)" : ""));
            if (!r.live && r.created && !r.destroyed && c->enabled() && o.activeInHierarchy() && !c->destroyPending())
                w.violations.push_back(o.path() + ": an enabled component on an active object was never enabled");
            if (!r.created && o.activeInHierarchy() && !c->destroyPending() && !o.destroyPending())
                w.violations.push_back(o.path() + ": a component on an active object was never created");
        }
    });
    std::erase_if(w.routines, [&](const World::Started& s) {
        Component* owner = s.owner.get();
        if (!owner || !e.routines().running(s.id)) return true;
        if (!owner->object().activeInHierarchy())
            w.violations.push_back(owner->object().path() + ": a routine runs on an inactive object");
        return false;
    });
    for (const auto& ref : w.destroyedThisFrame)
        if (ref) w.violations.push_back("a handle still reads a destroyed component");
    w.destroyedThisFrame.clear();
}

std::string runOnce(std::uint64_t seed, int frames, long& acts, long& immediate) {
    World world(seed);
    {
        Engine engine(EngineSettings{1.0 / 60.0, seed});
        world.engine = &engine;
        engine.scenes().setBuildList({"A", "B"});
        engine.scenes().setBuilder([&](Engine& e, const std::string& name, int index) {
            auto scene = std::make_unique<Scene>(e, name, index);
            BuildScope building(e);
            world.buildInto(*scene);
            building.close();
            return scene;
        });
        engine.scenes().loadNow("A");
        for (int f = 0; f < frames && world.violations.empty(); ++f) {
            world.stir();
            engine.runFrame(world.chance(0.1) ? world.seconds(0.25) : 1.0 / 60.0);
            checkAfterFrame(world);
        }
        // The engine's teardown is checked by the hooks too.
    }
    acts += world.acts;
    immediate += world.immediate;
    std::ostringstream out;
    for (const auto& v : world.violations) out << "\n  " << v;
    return out.str();
}

// A run that crashes (a sanitizer report, a broken engine invariant) still names its seed.
volatile std::sig_atomic_t g_seedHigh = 0;
// The seed is kept in two halves because sig_atomic_t, the type a signal handler may read, is
// often only 32 bits wide.
volatile std::sig_atomic_t g_seedLow = 0;
extern "C" void writeTheSeed() {
    // Each half goes through uint32_t first: a low half of 0xffffffff may be stored as -1, and
    // widening that directly would set the upper bits too.
    const unsigned long long seed = (static_cast<unsigned long long>(static_cast<std::uint32_t>(g_seedHigh)) << 32) |
                                    static_cast<std::uint32_t>(g_seedLow);
    char line[96];
    const int n =
        std::snprintf(line, sizeof line, "\ncontract stress: crashed with CELLBLOCK_STRESS_SEED=%llu\n", seed);
    if (n > 0) std::fwrite(line, 1, static_cast<std::size_t>(n), stderr);
}
extern "C" void sayTheSeed(int signal) {
    writeTheSeed();
    // Restores the default action and raises the signal again, so the process still ends by the
    // original signal and does not come back into this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

TEST(ContractStress, RandomChangesFromEveryHookKeepTheContract) {
    LogCapture quiet;  // refused moves and routines on inactive objects are logged by design
    std::uint64_t base;
    bool single = false;
    if (const char* fixed = std::getenv("CELLBLOCK_STRESS_SEED")) {
        base = std::strtoull(fixed, nullptr, 10);
        single = true;
    } else {
        base = std::random_device{}();
    }
    for (int signal : {SIGABRT, SIGSEGV}) std::signal(signal, sayTheSeed);
#ifdef CB_STRESS_UNDER_ASAN
    __sanitizer_set_death_callback(writeTheSeed);
#endif
    double seconds = 3;
    if (const char* longer = std::getenv("CELLBLOCK_STRESS_SECONDS")) seconds = std::strtod(longer, nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int runs = 0;
    long acts = 0;
    long immediate = 0;
    for (std::uint64_t seed = base; runs == 0 || (!single && std::chrono::steady_clock::now() < until);
         ++seed, ++runs) {
        g_seedHigh = static_cast<std::sig_atomic_t>(seed >> 32);
        g_seedLow = static_cast<std::sig_atomic_t>(seed & 0xffffffffu);
        const std::string problems = runOnce(seed, 240, acts, immediate);
        ASSERT_TRUE(problems.empty()) << "seed " << seed << " (CELLBLOCK_STRESS_SEED=" << seed
                                      << " runs it alone):" << problems;
    }
    for (int signal : {SIGABRT, SIGSEGV}) std::signal(signal, SIG_DFL);
#ifdef CB_STRESS_UNDER_ASAN
    __sanitizer_set_death_callback(nullptr);
#endif
    RecordProperty("runs", runs);
    RecordProperty("first_seed", std::to_string(base));
    std::printf("contract stress: %d seeds from %llu in %.1f s, %ld changes, %ld destroys at once\n", runs,
                static_cast<unsigned long long>(base), seconds, acts, immediate);
    EXPECT_GT(acts, 100L * runs) << "the runs changed too little to test anything";
    EXPECT_GT(immediate, 5L * runs) << "too few destroys at once to test them";
}

}  // namespace
}  // namespace cb
