/*
 * Puts an object on a marker at once or walks it along the list, and can keep it turned towards
 * another object. WalkTo only picks the goal and the first marker to head for; onTick covers the
 * distance, one list index after another, and face, called from onLateTick, replaces the rotation
 * the walk gave. reached_ outlives each move, so the next walk sets out from the marker last stood
 * on.
 */
#include "platform/timeline/MarkerMover.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace cb {

namespace {
const bool registered = registerClass<MarkerMover>("MarkerMover", [](auto& c) {
    c.field("markers", &MarkerMover::markers)
        .field("speed", &MarkerMover::speed)
        .field("faceAlong", &MarkerMover::faceAlong)
        .field("speedParameter", &MarkerMover::speedParameter)
        .field("lookAt", &MarkerMover::lookAt)
        .field("lookHeight", &MarkerMover::lookHeight);
    c.op("MoveTo", &MarkerMover::MoveTo);
    c.op("WalkTo", &MarkerMover::WalkTo);
});

// The yaw-only rotation that faces along `way`; none for a way with no horizontal part.
bool facingAlong(Vec3 way, Quat& out) {
    // A way of (0, 3, 0) has no length once its height is dropped, so the caller gets false and
    // keeps its rotation.
    way.y = 0;
    if (way.length() < 1e-4f) return false;
    out = Quat::lookRotation(way);
    return true;
}
}  // namespace

void MarkerMover::MoveTo(int marker) {
    SceneObject* target = listEntry(*this, markers, marker, "markers");
    // Returning before any state changes means a bad marker leaves a walk under way running.
    if (!target) return;
    if (walking_) setWalkSpeed(0);
    walking_ = false;
    reached_ = marker;
    transform().setPosition(target->transform().position());
    transform().setRotation(target->transform().rotation());
    // Applied here too, so the look-at rotation holds straight after the jump instead of from the
    // next late tick.
    face();
}

void MarkerMover::WalkTo(int marker) {
    if (!listEntry(*this, markers, marker, "markers")) return;
    goal_ = marker;
    // From marker 1, WalkTo(4) heads for 2 and WalkTo(0) for 0. WalkTo(1) heads for 1 itself,
    // which brings back an object whose walk was broken off between markers.
    if (reached_ < 0) next_ = 0;
    else next_ = reached_ == marker ? marker : (marker > reached_ ? reached_ + 1 : reached_ - 1);
    if (!walking_) setWalkSpeed(speed);
    walking_ = true;
}

void MarkerMover::onTick() {
    if (!walking_) return;
    // A negative speed counts as 0. With no step to spend the loop is skipped and the walk stays
    // pending.
    float step = std::max(speed, 0.0f) * engine().time().deltaTime();
    while (walking_ && step > 0) {
        SceneObject* next = listEntry(*this, markers, next_, "markers");
        if (!next) {  // the list changed under the walk
            walking_ = false;
            setWalkSpeed(0);
            return;
        }
        const Vec3 at = transform().position();
        const Vec3 to = next->transform().position();
        const Vec3 way = to - at;
        const float left = way.length();
        Quat facing;
        if (faceAlong && facingAlong(way, facing)) transform().setRotation(facing);
        // step is above 0 here, so an object already on the marker (left 0) takes the arrival path
        // and the division never sees a zero.
        if (left > step) {
            transform().setPosition(at + way * (step / left));
            return;
        }
        transform().setPosition(to);
        // What is left of the step goes to the next leg: with a step of 1 and a marker 0.3 away,
        // 0.7 is still walked this tick, so short legs cost no speed.
        step -= left;
        reached_ = next_;
        if (reached_ == goal_) {
            walking_ = false;
            setWalkSpeed(0);
        } else {
            next_ += goal_ > reached_ ? 1 : -1;
        }
    }
}

void MarkerMover::onLateTick() { face(); }

void MarkerMover::onDisabled() {
    if (walking_) setWalkSpeed(0);
    walking_ = false;
}

void MarkerMover::setWalkSpeed(float value) {
    if (speedParameter.empty()) return;
    if (Animator* animator = getComponent<Animator>()) animator->setFloat(speedParameter, value);
}

void MarkerMover::face() {
    const SceneObject* target = lookAt.get();
    if (!target) return;
    const Vec3 way = target->transform().position() + Vec3{0, lookHeight, 0} - transform().position();
    // Too close to give a direction, so the rotation stays. Unlike facingAlong, this keeps the
    // height and so tilts the object up or down.
    if (way.length() < 1e-4f) return;
    transform().setRotation(Quat::lookRotation(way));
}

}  // namespace cb
