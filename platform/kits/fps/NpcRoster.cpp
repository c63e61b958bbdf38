/*
 * Keeps a joining-order list of weak references to NPC brains, clearing out dead entries whenever
 * a brain is added or removed.
 */
#include "platform/kits/fps/NpcRoster.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/kits/fps/NpcBrain.h"

namespace cb {

NpcRoster& NpcRoster::of(Engine& engine) {
    if (NpcRoster* roster = engine.service<NpcRoster>()) return *roster;
    return engine.provide(std::make_shared<NpcRoster>());
}

void NpcRoster::dropGone() {
    std::erase_if(brains_, [](const Ref<NpcBrain>& b) { return !b; });
}

void NpcRoster::add(NpcBrain& brain) {
    dropGone();
    if (!contains(brain)) brains_.emplace_back(&brain);
}

void NpcRoster::remove(NpcBrain& brain) {
    const Ref<NpcBrain> ref(&brain);
    std::erase(brains_, ref);
    dropGone();
}

// Matches by id, which lets add refuse a brain that is already listed.
bool NpcRoster::contains(const NpcBrain& brain) const {
    const SlotId id = brain.id();
    return std::any_of(brains_.begin(), brains_.end(), [&](const Ref<NpcBrain>& b) { return b.id() == id; });
}

// Skips entries whose brain is gone, so the result can be smaller than brains().size() between
// changes.
std::size_t NpcRoster::count() const {
    return static_cast<std::size_t>(
        std::count_if(brains_.begin(), brains_.end(), [](const Ref<NpcBrain>& b) { return bool(b); }));
}

}  // namespace cb
