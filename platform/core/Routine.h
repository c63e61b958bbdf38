#pragma once
// Timed routines: C++20 coroutines that a component starts and the engine resumes.
//
// - A routine is a member function returning `Routine`; `Component::startRoutine` runs it at
//   once up to its first wait, then the engine resumes it in the routine step of a frame.
// - Waits: `waitSeconds` (game time: stands still while the time scale is 0), `waitRealSeconds`,
//   `nextFrame()`, `waitUntil(condition)` (checked once a frame in the routine step).
//   A wait of zero or fewer seconds means the next frame.
// - Timing is exact: a wait that began at a deadline D ends at D + d, not at "now + d", so a
//   chain of short waits keeps its total whatever the frame rate, and a routine may resume
//   several times in one long frame.
// - A routine stops when its component's object is deactivated or destroyed, or on `stop`; its
//   frame (and every local in it) is destroyed then. A routine may stop itself, and a local's
//   destructor may start or stop routines.
// - A condition written in place in the co_await may capture only references and `this`; one
//   that owns what it captures (a shared_ptr, a string) must be named first:
//       auto ready = [door = std::move(door)] { return door->open(); };
//       co_await waitUntil(ready);
//   g++ 12 destroys temporaries of a co_await expression twice, so awaiters here are trivially
//   destructible and an owning temporary is refused at compile time.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/core/Handle.h"

namespace cb {

class Time;

// A condition to wait for: a reference to a named callable, or a small trivially copyable one
// (references and `this` only) kept in place. Trivially destructible on purpose (see above).
class WaitCondition {
public:
    template <typename F> static WaitCondition referTo(const F& f) {
        WaitCondition c;
        c.target_ = &f;
        c.call_ = [](const void* t) { return static_cast<bool>((*static_cast<const F*>(t))()); };
        return c;
    }
    template <typename F> static WaitCondition keep(const F& f) {
        static_assert(sizeof(F) <= kInline && alignof(F) <= alignof(std::max_align_t));
        WaitCondition c;
        std::memcpy(c.storage_, static_cast<const void*>(&f), sizeof(F));
        c.inPlace_ = true;
        c.call_ = [](const void* t) { return static_cast<bool>((*static_cast<const F*>(t))()); };
        return c;
    }
    bool operator()() const { return call_ && call_(inPlace_ ? static_cast<const void*>(storage_) : target_); }

private:
    static constexpr std::size_t kInline = 48;
    alignas(std::max_align_t) unsigned char storage_[kInline] = {};
    const void* target_ = nullptr;
    bool (*call_)(const void*) = nullptr;
    bool inPlace_ = false;
};
static_assert(std::is_trivially_destructible_v<WaitCondition>);

enum class WaitKind : std::uint8_t { None, GameTime, RealTime, NextFrame, Condition };

class Routine {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double deadline = 0;
        std::uint64_t frame = 0;
        const WaitCondition* condition = nullptr;
        // Where the next wait begins, in game and real seconds.
        double gameBase = 0;
        double realBase = 0;
        std::uint64_t currentFrame = 0;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = other.handle_;
            other.handle_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// A wait of some seconds on one of the two clocks; zero or fewer seconds is the next frame.
template <WaitKind Clock> struct WaitFor {
    static_assert(Clock == WaitKind::GameTime || Clock == WaitKind::RealTime);
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        if (seconds <= 0) {
            p.kind = WaitKind::NextFrame;
            p.frame = p.currentFrame;
        } else {
            p.kind = Clock;
            p.deadline = (Clock == WaitKind::GameTime ? p.gameBase : p.realBase) + seconds;
        }
    }
    void await_resume() const noexcept {}
};
using WaitSeconds = WaitFor<WaitKind::GameTime>;
using WaitRealSeconds = WaitFor<WaitKind::RealTime>;

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().kind = WaitKind::NextFrame;
        h.promise().frame = h.promise().currentFrame;
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    WaitCondition condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().kind = WaitKind::Condition;
        h.promise().condition = &condition;
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double seconds) { return {seconds}; }
inline WaitRealSeconds waitRealSeconds(double seconds) { return {seconds}; }
inline NextFrame nextFrame() { return {}; }
template <typename F> WaitUntil waitUntil(F&& condition) {
    using Plain = std::remove_cvref_t<F>;
    if constexpr (std::is_lvalue_reference_v<F>) {
        return {WaitCondition::referTo(condition)};
    } else {
        static_assert(std::is_trivially_copyable_v<Plain> && std::is_trivially_destructible_v<Plain>,
                      "a condition written in the co_await may capture only references and `this`; "
                      "name it first when it owns what it captures");
        return {WaitCondition::keep(condition)};
    }
}

struct RoutineId {
    std::uint64_t serial = 0;
    explicit operator bool() const { return serial != 0; }
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler() { clear(); }

    // Runs the routine at once up to its first wait. The owner is the component it belongs to.
    RoutineId start(Routine routine, SlotId owner, const Time& time);
    // The routine step of a frame.
    void resumeDue(const Time& time);
    void stop(RoutineId id);
    // Returns how many routines of that owner were stopped.
    std::size_t stopOwnedBy(SlotId owner);
    void clear();
    std::size_t count() const;
    bool running(RoutineId id) const;

private:
    struct Entry {
        Routine::Handle handle;
        SlotId owner;
        std::uint64_t serial;
        WaitKind kind;
        bool stopped;
        bool running;
        double deadline;
        std::uint64_t frame;
    };
    void runOnce(std::size_t index, double gameBase, double realBase, std::uint64_t frame);
    void destroyEntry(std::size_t index);
    void markStopped(Entry& entry);
    void stopAt(std::size_t index);
    void compactIfIdle();

    // Entries are addressed by index while routines run and while lists are walked; emptied
    // entries are erased only once none of that is in progress (busy_ == 0).
    std::vector<Entry> entries_;
    std::uint64_t nextSerial_ = 1;
    std::size_t live_ = 0;  // entries with a routine that has not finished or been stopped
    int busy_ = 0;
};

}  // namespace cb
