/*
 * Forwards a component's enable, disable, destroy and shape changes to the PhysicsSystem that
 * adopts it on first enable; until then, setters only store values.
 */
#include "platform/physics/Collider.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace cb {

void Collider::setTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // With no world collider yet, the stored flag is enough: createWorldCollider copies it into
    // the def.
    if (system_ != nullptr && !id_.isNull()) system_->world().setTrigger(id_, trigger);
}

Vec3 Collider::boundsCentre() const { return transform().transformPoint(localCentre()); }

Rigidbody* Collider::attachedRigidbody() const {
    Rigidbody* body = rigidbody_.get();
    return body != nullptr && body->enabled() ? body : nullptr;
}

void Collider::onEnabled() {
    ++timesLive_;
    PhysicsSystem::of(engine()).colliderEnabled(*this);
}

void Collider::onDisabled() {
    if (system_ != nullptr) system_->colliderDisabled(*this);
}

void Collider::onDestroyed() {
    if (system_ != nullptr) system_->colliderDestroyed(*this);
}

void Collider::shapeChanged() {
    // Cleared even while disabled, since colliderEnabled gives up early on a refused collider.
    refused_ = false;
    if (system_ != nullptr) system_->colliderReshaped(*this);
}

void Collider::setCenterValue(Vec3 center) {
    if (center_ == center) return;
    center_ = center;
    shapeChanged();
}

}  // namespace cb
