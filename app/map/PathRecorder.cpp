/*
 * Appends one ground sample per frame to a list that starts with room for kReserved entries.
 * sceneActivated rebuilds three lists of handles, and endOfFrame goes through them in a fixed
 * order (driven vehicle, active walker, tagged object), taking the first that fits. The handles
 * are tested for null at each use, since objects may go while the scene runs.
 */
#include "app/map/PathRecorder.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/vehicle/VehicleStatus.h"

namespace cb::levelmap {

namespace {

// About ten minutes of a level at 60 frames a second, so a walkthrough records without growing.
constexpr std::size_t kReserved = 36000;

}  // namespace

PathRecorder::PathRecorder(Engine& engine) : engine_(engine) {
    samples_.reserve(kReserved);
    // Looks through the scene that is already there; without this the lists would stay empty until
    // the next activation.
    sceneActivated(engine.scene());
}

void PathRecorder::onlyWhileShown(const SceneObject* group) {
    group_ = group;
    // Kept apart from group_, so a group whose handle has turned null holds recording back instead
    // of counting as no group.
    waitForGroup_ = group != nullptr;
}

void PathRecorder::sceneActivated(Scene& scene) {
    walkers_.clear();
    vehicles_.clear();
    tagged_.clear();
    scene.forEachObject([&](SceneObject& o) {
        if (o.compareTag("Player")) tagged_.emplace_back(&o);
        if (auto* walker = o.getComponent<FirstPersonWalker>(); walker && o.compareTag("Player"))
            walkers_.emplace_back(walker);
        if (auto* status = o.getComponent<VehicleStatus>()) vehicles_.emplace_back(status);
        return true;
    });
}

void PathRecorder::endOfFrame() {
    if (waitForGroup_) {
        const SceneObject* group = group_.get();
        if (!group || !group->activeInHierarchy()) return;
    }
    const SceneObject* player = nullptr;
    for (const Ref<VehicleStatus>& v : vehicles_)
        if (const VehicleStatus* status = v.get(); status && status->vehicleStatus() == VehicleStatus::kPlayer) {
            player = &status->object();
            break;
        }
    if (!player)
        for (const Ref<FirstPersonWalker>& w : walkers_)
            if (const FirstPersonWalker* walker = w.get(); walker && walker->object().activeInHierarchy()) {
                player = &walker->object();
                break;
            }
    if (!player)
        for (const Ref<SceneObject>& t : tagged_)
            if (const SceneObject* o = t.get(); o && o->activeInHierarchy()) {
                player = o;
                break;
            }
    if (!player) return;
    const double now = engine_.time().realTime();
    // Negative means nothing recorded yet: a first sample at 30.0 s is stored as 0, one at 30.5 s
    // as 0.5.
    if (began_ < 0) began_ = now;
    const Vec3 p = player->transform().position();
    samples_.push_back({now - began_, {p.x, p.z}});
}

}  // namespace cb::levelmap
