#include "platform/core/DelayedCalls.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace cb {

namespace {
constexpr double kEpsilon = 1e-9;
}  // namespace

void DelayedCalls::run(const std::function<void()>& call) {
    // Stopped here: one that went on up through the frame would leave the frame half done.
    try {
        call();
    } catch (const std::exception& e) {
        threw(e.what());
    } catch (...) {
        threw("an exception that is not a std::exception");
    }
}

void DelayedCalls::threw(const char* what) {
    const std::string message = std::string("a delayed call threw (") + what +
                                "): delayed calls, like hooks, must not throw; the exception stops there";
    Log::error(message);
    CB_ASSERT_MSG(!"a delayed call threw", message);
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
        if (live && call) run(call);  // may schedule or cancel more calls
    }
}

std::size_t DelayedCalls::cancelOwnedBy(SlotId owner) {
    std::size_t n = 0;
    // Every call of the owner is marked before any capture is let go: a capture's destructor may
    // schedule or cancel calls, which reorders the queue under a walk that let go as it went.
    const std::size_t mark = released_.size();
    for (const Key& key : heap_) {
        Payload& payload = payloads_[key.payload];
        if (payload.cancelled || !(payload.owner == owner)) continue;
        payload.cancelled = true;
        ++cancelled_;
        ++n;
        released_.push_back(std::move(payload.call));
        payload.call = nullptr;
    }
    // What the calls captured goes now, not at their deadlines. A destructor that cancels more
    // pushes its own above this one's part and lets go of it before returning.
    while (released_.size() > mark) {
        std::function<void()> released = std::move(released_.back());
        released_.pop_back();
    }
    if (cancelled_ > kPurgeAbove && cancelled_ * 2 > heap_.size()) purgeCancelled();
    return n;
}

void DelayedCalls::purgeCancelled() {
    // Keys of cancelled calls wait for their deadlines otherwise; drop them in place and hand
    // their slots back, so cancelling and rescheduling far ahead does not grow the queue.
    std::erase_if(heap_, [this](const Key& key) {
        if (!payloads_[key.payload].cancelled) return false;
        free_.push_back(key.payload);
        return true;
    });
    std::make_heap(heap_.begin(), heap_.end(), later);
    cancelled_ = 0;
}

void DelayedCalls::clear() {
    // Moved out first: the captures' destructors run as `dropped` goes and may schedule calls.
    std::vector<Payload> dropped = std::move(payloads_);
    payloads_.clear();
    heap_.clear();
    free_.clear();
    cancelled_ = 0;
}

}  // namespace cb
