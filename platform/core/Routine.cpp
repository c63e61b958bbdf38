#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace cb {

namespace {
// Deadlines are sums of doubles; this keeps D + d from missing its frame by a rounding error.
constexpr double kEpsilon = 1e-9;
}  // namespace

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("routine stopped by an exception: ", e.what());
    } catch (...) {
        Log::error("routine stopped by an exception");
    }
}

RoutineId RoutineScheduler::start(Routine routine, SlotId owner, const Time& time) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    std::uint64_t serial = nextSerial_++;
    const std::size_t index = entries_.size();
    entries_.push_back({h, owner, serial, WaitKind::None, false, false, 0, 0});
    ++live_;
    runOnce(index, time.time(), time.realTime(), time.frameCount());
    // Entries are only ever erased in the routine step, after this start has returned.
    const Entry& e = entries_[index];
    return e.handle && !e.stopped ? RoutineId{serial} : RoutineId{};
}

void RoutineScheduler::runOnce(std::size_t index, double gameBase, double realBase, std::uint64_t frame) {
    {
        Entry& e = entries_[index];
        auto& p = e.handle.promise();
        p.gameBase = gameBase;
        p.realBase = realBase;
        p.currentFrame = frame;
        p.kind = WaitKind::None;
        e.running = true;
        e.handle.resume();  // may start or stop routines, and so move entries_
    }
    Entry& e = entries_[index];
    e.running = false;
    if (e.stopped || e.handle.done() || e.handle.promise().kind == WaitKind::None) {
        destroyEntry(e);
        return;
    }
    const auto& p = e.handle.promise();
    e.kind = p.kind;
    e.deadline = p.deadline;
    e.frame = p.frame;
}

void RoutineScheduler::markStopped(Entry& entry) {
    if (!entry.stopped && entry.handle) --live_;
    entry.stopped = true;
}

void RoutineScheduler::destroyEntry(Entry& entry) {
    if (entry.handle && !entry.stopped) --live_;
    if (entry.handle) entry.handle.destroy();
    entry.handle = {};
    entry.kind = WaitKind::None;
}

void RoutineScheduler::resumeDue(const Time& time) {
    const double now = time.time();
    const double realNow = time.realTime();
    const std::uint64_t frame = time.frameCount();
    resuming_ = true;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (;;) {
            Entry& e = entries_[i];
            if (!e.handle || e.stopped) break;
            if (e.kind == WaitKind::GameTime) {
                if (e.deadline > now + kEpsilon) break;
                runOnce(i, e.deadline, realNow, frame);
            } else if (e.kind == WaitKind::RealTime) {
                if (e.deadline > realNow + kEpsilon) break;
                runOnce(i, now, e.deadline, frame);
            } else if (e.kind == WaitKind::NextFrame) {
                if (frame > e.frame) runOnce(i, now, realNow, frame);
                break;
            } else if (e.kind == WaitKind::Condition) {
                const auto* condition = e.handle.promise().condition;
                if (!condition || (*condition)()) {
                    if (entries_[i].handle && !entries_[i].stopped) runOnce(i, now, realNow, frame);
                }
                break;
            } else {
                break;
            }
        }
    }
    resuming_ = false;
    std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.serial != id.serial || !e.handle) continue;
        if (e.running) markStopped(e);
        else destroyEntry(e);
        return;
    }
}

std::size_t RoutineScheduler::stopOwnedBy(SlotId owner) {
    std::size_t stopped = 0;
    for (auto& e : entries_) {
        if (!e.handle || e.stopped || !(e.owner == owner)) continue;
        ++stopped;
        if (e.running) markStopped(e);
        else destroyEntry(e);
    }
    if (!resuming_) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
    return stopped;
}

void RoutineScheduler::clear() {
    for (auto& e : entries_) {
        if (e.running) markStopped(e);
        else destroyEntry(e);
    }
    if (!resuming_) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

std::size_t RoutineScheduler::count() const { return live_; }

bool RoutineScheduler::running(RoutineId id) const {
    for (const auto& e : entries_)
        if (e.serial == id.serial) return e.handle && !e.stopped;
    return false;
}

}  // namespace cb
