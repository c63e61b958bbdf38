#pragma once
// Guide arrows to the nearest destination: a fixed pool of arrows laid, one per leg, along the
// navigation path from the player to the nearest active destination.
//
// - Destinations register themselves (ZOLM_PathDestination) and leave when switched off; each
//   removal hides every arrow until the next refresh lays them out again.
// - Every frame the nearest destination within the search radius (the length of (1000, 1000,
//   1000)) is chosen, first registered winning a tie; no destination in range keeps the last.
// - Every `refreshInterval` of game time the agent on this object, moved to the player, plans a
//   path to it; arrow i is put at corner i, faces corner i + 1 and is stretched over that leg.
//   Legs beyond the pool get no arrow.
// - The pool is made once when the component first starts; refreshes only move, scale, show and
//   hide arrows (no allocation in a steady frame).
// - Does nothing unless `active` is set.

#include <span>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/nav/NavPath.h"

namespace cb {

class NavMeshAgent;

class ZOLM_PathFinding : public Component {
public:
    static constexpr float kSearchAxis = 1000.0f;

    static ZOLM_PathFinding* instance();

    bool active = false;
    Ref<SceneObject> player;
    TemplateRef arrow;
    int totalArrowsLenth = 20;
    float refreshInterval = 0.5f;
    bool debug = false;
    std::vector<Ref<SceneObject>> destinations;
    Ref<SceneObject> currentDestination;
    Vec3 shortestDistaceToDes;
    Ref<NavMeshAgent> Agent;
    NavPath navMeshPath;
    std::vector<Ref<SceneObject>> arrowList;
    int totalWayPoints = 0;
    float waitIntervalTime = 0;

    void onCreated() override;
    void onStarted() override;
    void onTick() override;

    void AddDestination(SceneObject& destination);
    void RemoveDestination(SceneObject& destination);
    void FindNearestDestination();
    bool hasDestination(const SceneObject& destination) const;
    // One refresh, as the tick runs it every `refreshInterval`: a path from the player to the
    // current destination, and the pool laid along it.
    void refresh();
    // Lays the pool along a path: arrow i on the leg from corner i to corner i + 1.
    void layArrows(std::span<const Vec3> corners);

private:
    void hideArrows();
    bool ready_ = false;
};

}  // namespace cb
