#pragma once
// The kit's NPC registry: every NPC brain that is alive and enabled in the loaded scene.
//
// - One per engine, made on first use by `of(engine)` and kept as the engine's service. Brains
//   add themselves when enabled and leave when disabled or destroyed; a death takes the brain
//   out at once (`remove`). Adding twice or removing an absent brain does nothing.
// - Entries are weak: a brain gone with its scene reads as absent and is dropped on the next
//   change. Order is the order of joining.

#include <cstddef>
#include <vector>

#include "platform/core/Handle.h"

namespace cb {

class Engine;
class NpcBrain;

class NpcRoster {
public:
    static NpcRoster& of(Engine& engine);

    void add(NpcBrain& brain);
    void remove(NpcBrain& brain);
    bool contains(const NpcBrain& brain) const;
    std::size_t count() const;
    // The brains in joining order; entries whose brain is gone read null.
    const std::vector<Ref<NpcBrain>>& brains() const { return brains_; }

private:
    void dropGone();
    std::vector<Ref<NpcBrain>> brains_;
};

}  // namespace cb
