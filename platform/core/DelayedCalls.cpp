#include "platform/core/DelayedCalls.h"

#include <algorithm>

namespace cb {

namespace {
constexpr double kEpsilon = 1e-9;
}

void DelayedCalls::reserve(std::size_t n) {
    heap_.reserve(n);
    payloads_.reserve(n);
    free_.reserve(n);
}

void DelayedCalls::schedule(double deadline, SlotId owner, std::function<void()> call) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
        payloads_[index] = {std::move(call), owner, false};
    } else {
        index = static_cast<std::uint32_t>(payloads_.size());
        payloads_.push_back({std::move(call), owner, false});
    }
    heap_.push_back({deadline, nextOrder_++, index});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCalls::fireDue(double now) {
    // Calls scheduled from here on carry an order at or past this one and wait for a later frame.
    const std::uint32_t limit = nextOrder_;
    while (!heap_.empty()) {
        const Key top = heap_.front();
        if (top.deadline > now + kEpsilon) break;
        if (static_cast<std::int32_t>(top.order - limit) >= 0) break;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        heap_.pop_back();
        Payload& payload = payloads_[top.payload];
        std::function<void()> call = std::move(payload.call);
        bool live = !payload.cancelled && SlotTable::lookup(payload.owner) != nullptr;
        if (payload.cancelled) --cancelled_;
        payload.call = nullptr;
        free_.push_back(top.payload);
        if (live && call) call();  // may schedule or cancel more calls
    }
}

std::size_t DelayedCalls::cancelOwnedBy(SlotId owner) {
    std::size_t n = 0;
    for (const Key& key : heap_) {
        Payload& p = payloads_[key.payload];
        if (!p.cancelled && p.owner == owner) {
            p.cancelled = true;
            ++cancelled_;
            ++n;
        }
    }
    return n;
}

void DelayedCalls::clear() {
    heap_.clear();
    payloads_.clear();
    free_.clear();
    cancelled_ = 0;
}

}  // namespace cb
