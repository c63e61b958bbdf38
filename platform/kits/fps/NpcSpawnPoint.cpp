/*
 * Spawns copies of one template and tracks them in alive_, the list that the maxAlive check
 * counts. The start, the tick and the spawnOne operation all go through spawnOne(), which restarts
 * the interval timer when it succeeds. A failed spawn sets broken_, which stays set, so later
 * calls return null at once.
 */
#include "platform/kits/fps/NpcSpawnPoint.h"

#include <algorithm>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/NpcBrain.h"

namespace cb {

const bool NpcSpawnPoint::registered_ = registerClass<NpcSpawnPoint>("NpcSpawnPoint", [](auto& c) {
    c.field("npcTemplate", &NpcSpawnPoint::npcTemplate_);
    c.field("maxAlive", &NpcSpawnPoint::maxAlive_);
    c.field("spawnLimit", &NpcSpawnPoint::spawnLimit_);
    c.field("interval", &NpcSpawnPoint::interval_);
    c.field("spawnAtStart", &NpcSpawnPoint::spawnAtStart_);
    c.op("spawnOne", &NpcSpawnPoint::spawnOneOp);
});

int NpcSpawnPoint::aliveCount() const {
    return static_cast<int>(std::count_if(alive_.begin(), alive_.end(), [](const Alive& a) { return bool(a.object); }));
}

void NpcSpawnPoint::unregisterSpawn(NpcBrain& brain) {
    const SlotId id = brain.id();
    // Only the list entry goes: spawned_ still counts the copy towards spawnLimit.
    std::erase_if(alive_, [&](const Alive& a) { return !a.object || a.brain.id() == id; });
}

SceneObject* NpcSpawnPoint::spawnOne() {
    // Must come before the size check, or destroyed copies would still fill maxAlive. With
    // maxAlive 3 and one of three copies destroyed, the size drops to 2 and a spawn may go ahead.
    std::erase_if(alive_, [](const Alive& a) { return !a.object; });
    if (broken_ || static_cast<int>(alive_.size()) >= maxAlive_) return nullptr;
    if (spawnLimit_ > 0 && spawned_ >= spawnLimit_) return nullptr;
    const ContentLibrary* library = engine().service<ContentLibrary>();
    if (!library || !npcTemplate_ || !library->hasTemplate(npcTemplate_.name)) {
        Log::warning("NpcSpawnPoint ", object().path(), ": cannot spawn template '", npcTemplate_.name,
                     library ? "' (no such template)" : "' (no content library)");
        broken_ = true;
        return nullptr;
    }
    SceneObject* copy =
        library->spawn(engine(), npcTemplate_.name, nullptr, transform().position(), transform().rotation());
    if (!copy) {
        broken_ = true;
        return nullptr;
    }
    ++spawned_;
    sinceSpawn_ = 0.0f;
    NpcBrain* brain = copy->getComponentInChildren<NpcBrain>(true);
    if (brain) brain->markSpawned(*this);
    alive_.push_back({Ref<SceneObject>(copy), Ref<NpcBrain>(brain)});
    return copy;
}

void NpcSpawnPoint::onStarted() {
    if (spawnAtStart_) spawnOne();
}

void NpcSpawnPoint::onTick() {
    if (broken_) return;
    sinceSpawn_ += engine().time().deltaTime();
    if (sinceSpawn_ >= interval_) {
        // Reset even if spawnOne() then returns null at the cap, so a freed slot waits for the
        // next full interval.
        sinceSpawn_ = 0.0f;
        spawnOne();
    }
}

}  // namespace cb
