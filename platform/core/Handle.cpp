/*
 * Recycles the slots behind weak handles: acquire reuses the last freed index before growing the
 * table, and release changes the generation so old ids stop matching.
 */
#include "platform/core/Handle.h"

namespace cb {

SlotTable& SlotTable::table() {
    static SlotTable instance;
    return instance;
}

SlotId SlotTable::acquire(Object* object) {
    SlotTable& t = table();
    std::uint32_t index;
    if (!t.free_.empty()) {
        index = t.free_.back();
        t.free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots_.size());
        t.slots_.push_back({});
    }
    Slot& slot = t.slots_[index];
    slot.object = object;
    // A slot's first object gets 1, release makes it 2, the next object gets 3; zero is skipped on
    // wrap because lookup reads it as empty.
    if (++slot.generation == 0) slot.generation = 1;
    ++t.live_;
    return {index, slot.generation};
}

void SlotTable::release(SlotId id) {
    SlotTable& t = table();
    // A repeated release of the same id stops here, which keeps its index from entering the free
    // list twice.
    if (id.index >= t.slots_.size() || t.slots_[id.index].generation != id.generation) return;
    t.slots_[id.index].object = nullptr;
    // the generation is bumped on the next acquire, so every handle to this slot is now stale
    ++t.slots_[id.index].generation;
    if (t.slots_[id.index].generation == 0) t.slots_[id.index].generation = 1;
    t.free_.push_back(id.index);
    --t.live_;
}

std::size_t SlotTable::liveCount() { return table().live_; }

}  // namespace cb
