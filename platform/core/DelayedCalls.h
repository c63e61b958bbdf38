#pragma once
// Delayed calls: a function to run once game time reaches a deadline.
//
// - Deadlines are in game seconds, so delayed calls stand still while the time scale is 0.
// - Calls fire in deadline order, equal deadlines in the order they were scheduled. A call
//   scheduled while the step runs fires in a later frame at the earliest.
// - A call keeps firing after its owner's object is deactivated; it is dropped when the owner is
//   destroyed, when cancelled, and with the scene. A dropped call lets go of what it captured at
//   once, not at its deadline. A capture's destructor may schedule and cancel calls: cancelling
//   drops every call the owner had when it began, and a call scheduled meanwhile stands.
// - A delayed call must not throw; one that does is stopped there and logged (in the sanitizer
//   build the run stops, naming it), and the step goes on.
// - The queue holds small keys; the functions sit in a slab reused from one call to the next.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Handle.h"

namespace cb {

class DelayedCalls {
public:
    void schedule(double deadline, SlotId owner, std::function<void()> call);
    // The delayed-call step of a frame.
    void fireDue(double now);
    std::size_t cancelOwnedBy(SlotId owner);
    void clear();
    std::size_t count() const { return heap_.size() - cancelled_; }
    void reserve(std::size_t n);

private:
    struct Key {
        double deadline;
        std::uint32_t order;
        std::uint32_t payload;
    };
    struct Payload {
        std::function<void()> call;
        SlotId owner;
        bool cancelled = false;
    };
    // Cancelled keys are swept out of the queue once there are more of them than this and they
    // make up over half of it.
    static constexpr std::size_t kPurgeAbove = 64;
    void purgeCancelled();
    static void run(const std::function<void()>& call);
    static void threw(const char* what);
    static bool later(const Key& a, const Key& b) {
        if (a.deadline != b.deadline) return a.deadline > b.deadline;
        // wrap-safe comparison of schedule order
        return static_cast<std::int32_t>(a.order - b.order) > 0;
    }

    std::vector<Key> heap_;
    std::vector<Payload> payloads_;
    std::vector<std::uint32_t> free_;
    // Captures let go of by cancels in progress, nested ones above outer ones.
    std::vector<std::function<void()>> released_;
    std::uint32_t nextOrder_ = 0;
    std::size_t cancelled_ = 0;
};

}  // namespace cb
