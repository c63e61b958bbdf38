#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/Assert.h"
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
    // The first run may have started or stopped routines, this one among them; the entry keeps
    // its index because nothing is erased while a routine runs.
    const Entry& e = entries_[index];
    const RoutineId id = e.handle && !e.stopped ? RoutineId{serial} : RoutineId{};
    compactIfIdle();
    return id;
}

void RoutineScheduler::runOnce(std::size_t index, double gameBase, double realBase, std::uint64_t frame) {
    CB_ASSERT(index < entries_.size() && entries_[index].handle && !entries_[index].running);
    {
        Entry& e = entries_[index];
        auto& p = e.handle.promise();
        p.gameBase = gameBase;
        p.realBase = realBase;
        p.currentFrame = frame;
        p.kind = WaitKind::None;
        e.running = true;
        ++busy_;
        e.handle.resume();  // may start or stop routines, and so move entries_
        --busy_;
    }
    Entry& e = entries_[index];
    e.running = false;
    if (e.stopped || e.handle.done() || e.handle.promise().kind == WaitKind::None) {
        destroyEntry(index);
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

void RoutineScheduler::destroyEntry(std::size_t index) {
    Entry& e = entries_[index];
    if (!e.handle) return;
    if (!e.stopped) --live_;
    // Emptied before the frame goes: the destructors of its locals may start or stop routines,
    // which may move entries_ and must find this one already gone.
    Routine::Handle h = e.handle;
    e.handle = {};
    e.kind = WaitKind::None;
    e.stopped = true;
    ++busy_;
    h.destroy();
    --busy_;
}

void RoutineScheduler::stopAt(std::size_t index) {
    if (entries_[index].running) markStopped(entries_[index]);
    else destroyEntry(index);
}

void RoutineScheduler::compactIfIdle() {
    // Indices into entries_ are held by every walk and run in progress; only with none is it safe.
    if (busy_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::resumeDue(const Time& time) {
    const double now = time.time();
    const double realNow = time.realTime();
    const std::uint64_t frame = time.frameCount();
    ++busy_;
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
    --busy_;
    compactIfIdle();
}

void RoutineScheduler::stop(RoutineId id) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].serial != id.serial || !entries_[i].handle) continue;
        stopAt(i);
        compactIfIdle();
        return;
    }
}

std::size_t RoutineScheduler::stopOwnedBy(SlotId owner) {
    std::size_t stopped = 0;
    ++busy_;
    // By index and up to the length it had: a stopped routine's locals may start routines.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (!e.handle || e.stopped || !(e.owner == owner)) continue;
        ++stopped;
        stopAt(i);
    }
    --busy_;
    compactIfIdle();
    return stopped;
}

void RoutineScheduler::clear() {
    ++busy_;
    // Routines started while clearing (by the locals of one being destroyed) go too.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle) stopAt(i);
    --busy_;
    compactIfIdle();
}

std::size_t RoutineScheduler::count() const { return live_; }

bool RoutineScheduler::running(RoutineId id) const {
    for (const auto& e : entries_)
        if (e.serial == id.serial) return e.handle && !e.stopped;
    return false;
}

}  // namespace cb
