#include "platform/core/Component.h"

#include <typeinfo>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

Transform& Component::transform() const { return object_->transform(); }

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool enabled) {
    if (!object_) {
        enabled_ = enabled;
        return;
    }
    if (enabled_ == enabled) return;
    // Stored before the engine is told, since its go-live check reads this flag.
    enabled_ = enabled;
    engine().setEnabled(*this, enabled);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

std::string Component::className() const { return classInfo_ ? classInfo_->name : typeid(*this).name(); }

RoutineId Component::startRoutine(Routine routine) { return engine().startRoutine(*this, std::move(routine)); }

// Through the engine: what a stopped routine's locals or a dropped call's captures do in their
// destructors is done inside the engine, as a hook's is.
void Component::stopRoutine(RoutineId id) { engine().stopRoutine(id); }

void Component::stopAllRoutines() { engine().stopRoutines(*this); }

// Negative delays count as zero: -2 at time 5 gives deadline 5.
void Component::invoke(double seconds, std::function<void()> call) { engine().invoke(*this, seconds, std::move(call)); }

void Component::cancelInvokes() { engine().cancelInvokes(*this); }

}  // namespace cb
