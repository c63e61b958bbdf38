#pragma once
// The kit's NPC spawner: keeps up to "maxAlive" NPCs from a template alive around its object.
// Registered as "NpcSpawnPoint".
//
// Fields: "npcTemplate" (the template spawned), "maxAlive" (default 3), "spawnLimit" (how many
// it makes in all; 0 or less for no limit, default 0), "interval" (game seconds between spawns,
// default 5), "spawnAtStart" (the first one at once, default true).
//
// - Each spawn is placed at the spawner's position and rotation; the NpcBrain found in the copy is
//   marked spawned with this spawner. A copy without a brain still counts until it is destroyed.
// - unregisterSpawn(brain) takes a dead NPC off the alive count (NpcDamage calls it at death);
//   a destroyed copy leaves the count by itself.
// - Spawning needs the content library (a template by name): without one, or with an unknown
//   template, one warning line names the spawner and it stops trying.

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class NpcBrain;
class SceneObject;

class NpcSpawnPoint : public Component {
public:
    void unregisterSpawn(NpcBrain& brain);
    // Makes one now if the alive count and the limit allow; the copy, or null.
    SceneObject* spawnOne();
    int aliveCount() const;
    int spawnedCount() const { return spawned_; }

    void onStarted() override;
    void onTick() override;

private:
    void spawnOneOp() { spawnOne(); }

    struct Alive {
        Ref<SceneObject> object;
        Ref<NpcBrain> brain;
    };

    TemplateRef npcTemplate_;
    int maxAlive_ = 3;
    int spawnLimit_ = 0;
    float interval_ = 5.0f;
    bool spawnAtStart_ = true;

    std::vector<Alive> alive_;
    int spawned_ = 0;
    float sinceSpawn_ = 0.0f;
    bool broken_ = false;
    static const bool registered_;
};

}  // namespace cb
