/*
 * Keeps a list of destinations, picks the one nearest the player and lays pooled arrows along the
 * planned path to it. `onStarted` builds the pool and sets `ready_`, without which `onTick` does
 * nothing. Each tick then runs `FindNearestDestination` and, once the wait has passed, `refresh`,
 * which hands the path's corners to `layArrows`. `currentDestination` links the choice to the
 * planning.
 */
#include "level/ZOLM_PathFinding.h"

#include <algorithm>

#include "platform/content/ContentLibrary.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"

namespace cb {

namespace {

using Z = ZOLM_PathFinding;
const bool registered = registerClass<Z>("ZOLM_PathFinding", [](auto& c) {
    c.field("active", &Z::active)
        .field("player", &Z::player)
        .field("arrow", &Z::arrow)
        .field("totalArrowsLenth", &Z::totalArrowsLenth)
        .field("refreshInterval", &Z::refreshInterval)
        .field("debug", &Z::debug)
        .field("destinations", &Z::destinations)
        .field("currentDestination", &Z::currentDestination)
        .field("totalWayPoints", &Z::totalWayPoints)
        .field("waitIntervalTime", &Z::waitIntervalTime);
});

// The path finder of the loaded scene, the one created last (a weak handle: empty once its
// scene is gone).
Ref<ZOLM_PathFinding>& published() {
    static Ref<ZOLM_PathFinding> ref;
    return ref;
}

}  // namespace

ZOLM_PathFinding* ZOLM_PathFinding::instance() { return published().get(); }

// A finder created later replaces the earlier one as the target of `instance()`.
void ZOLM_PathFinding::onCreated() { published() = this; }

void ZOLM_PathFinding::onStarted() {
    if (!active) return;
    Agent = getComponent<NavMeshAgent>();
    NavMeshAgent* agent = refTarget(*this, &ZOLM_PathFinding::Agent);
    if (agent) agent->setEnabled(false);
    if (SceneObject* p = refTarget(*this, &ZOLM_PathFinding::player))
        transform().setPosition(p->transform().position());
    // A negative count becomes zero; cast directly to `std::size_t` it would ask for a huge pool.
    const int pool = std::max(totalArrowsLenth, 0);
    arrowList.assign(static_cast<std::size_t>(pool), {});
    SceneObject& parent = engine().createObject("WayPointsArrows");
    waitIntervalTime = 0;
    const ContentLibrary* library = engine().service<ContentLibrary>();
    if (!library || !library->hasTemplate(arrow.name)) {
        Log::warning(object().path(), ": ZOLM_PathFinding has no arrow template '", arrow.name,
                     "'; no arrows are shown");
    } else {
        // Slots stay empty when the template is missing or a spawn yields null, so users of the
        // pool test each handle.
        for (auto& slot : arrowList) {
            SceneObject* copy = library->spawn(engine(), arrow.name, &parent, Vec3{}, Quat{});
            if (copy) copy->setActive(false);
            slot = copy;
        }
    }
    if (agent) agent->setEnabled(true);
    // Stays false if `active` was off at the start, so setting `active` later doesn't bring up the
    // arrows.
    ready_ = true;
}

bool ZOLM_PathFinding::hasDestination(const SceneObject& destination) const {
    return std::any_of(destinations.begin(), destinations.end(),
                       [&](const Ref<SceneObject>& d) { return d.get() == &destination; });
}

// Adds without looking for duplicates; callers ask `hasDestination` first.
void ZOLM_PathFinding::AddDestination(SceneObject& destination) { destinations.push_back(&destination); }

void ZOLM_PathFinding::RemoveDestination(SceneObject& destination) {
    const auto found = std::find_if(destinations.begin(), destinations.end(),
                                    [&](const Ref<SceneObject>& d) { return d.get() == &destination; });
    if (found != destinations.end()) destinations.erase(found);
    // Clearing the choice lets the next tick pick among those left, or none.
    if (currentDestination.get() == &destination) currentDestination.reset();
    hideArrows();
}

void ZOLM_PathFinding::hideArrows() {
    for (auto& a : arrowList)
        if (SceneObject* o = a.get()) o->setActive(false);
}

void ZOLM_PathFinding::FindNearestDestination() {
    // The starting length is about 1732. With destinations 30 and 12 units away, 30 beats 1732 and
    // then 12 beats 30, so the second is chosen.
    shortestDistaceToDes = Vec3{kSearchAxis, kSearchAxis, kSearchAxis};
    const SceneObject* p = player.get();
    if (!p) return;
    const Vec3 from = p->transform().position();
    for (const auto& d : destinations) {
        SceneObject* destination = d.get();
        if (!destination) continue;
        const Vec3 to = destination->transform().position();
        if ((from - to).length() < shortestDistaceToDes.length()) {
            shortestDistaceToDes = from - to;
            currentDestination = destination;
        }
    }
}

void ZOLM_PathFinding::onTick() {
    if (!active || !ready_) return;
    FindNearestDestination();
    // The wait is tested before this frame is added. At 0.25 s a frame and an interval of 0.5, a
    // wait starting from 0 is seen as 0, 0.25, 0.5 and 0.75, so the fourth tick refreshes.
    if (waitIntervalTime > refreshInterval && currentDestination.get()) refresh();
    waitIntervalTime += engine().time().deltaTime();
}

void ZOLM_PathFinding::refresh() {
    // Reset before the checks below, so a missing player or agent is tried again only after
    // another full wait. `currentDestination` must be set on entry, as `onTick` ensures.
    waitIntervalTime = 0;
    SceneObject* p = player.get();
    NavMeshAgent* agent = Agent.get();
    if (!p || !agent) return;
    transform().setPosition(p->transform().position());
    agent->setDestination(currentDestination->transform().position());
    agent->pathCorners(navMeshPath);
    totalWayPoints = static_cast<int>(navMeshPath.cornerCount());
    // An empty path leaves the arrows as they are, while a single corner hides them all because it
    // has no leg.
    if (totalWayPoints >= 1) layArrows(navMeshPath.corners());
}

void ZOLM_PathFinding::layArrows(std::span<const Vec3> corners) {
    hideArrows();
    // Three corners give two arrows. Writing `i + 1 < size` avoids the unsigned wrap that `size -
    // 1` would have on an empty path.
    for (std::size_t i = 0; i + 1 < corners.size() && i < arrowList.size(); ++i) {
        SceneObject* a = arrowList[i].get();
        if (!a) continue;
        const Vec3 leg = corners[i + 1] - corners[i];
        a->transform().setPosition(corners[i]);
        // A zero-length leg has no direction to face, so the old rotation stays.
        if (leg.length() > 0) a->transform().setRotation(Quat::lookRotation(leg));
        // A leg of (3, 0, 4) gives a z scale of 5.
        a->transform().setLocalScale(Vec3{1, 1, leg.length()});
        a->setActive(true);
        if (debug)
            Log::debug("guide leg ", i, ": ", corners[i].x, ",", corners[i].z, " -> ", corners[i + 1].x, ",",
                       corners[i + 1].z);
    }
}

}  // namespace cb
