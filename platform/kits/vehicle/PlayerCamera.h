#pragma once
// "PlayerCamera": the camera of the player on foot, held by the VehicleManager so that getting
// into a vehicle can switch it off and getting out on again.
//
// - Fields: "target" (the player), "follow" (default true: it keeps behind the target; false
//   leaves the camera wherever its object is, e.g. as a child of the player's head), "offset"
//   (where it stands from the target, in the target's yaw frame, default (0, 2, -4)),
//   "lookHeight" (metres above the target's origin it looks at, default 1.5).
// - The component's enabled flag is the camera's: enabling or disabling it does the same to the
//   Camera on its object (no Camera there: one warning naming the object).
//   It places itself in the late tick.
// - Following without a target: one warning naming the object; it stays where it is.
// - It keeps the target in view: a probe of "probeRadius" metres (default 0.25) is swept from the
//   target's head (lookHeight above its origin) back to the wanted place, and the camera stops
//   short of the first solid collider it meets (the target's own and triggers are seen through).
//   Boxed in (less than "closest" metres left, default 1), it rises above the head instead,
//   as far as the ceiling lets it, and looks down at the target. Without physics it stands at
//   the wanted place. The sweep is five parallel rays, the probe's centre and four points of its
//   rim, so anything as thick as the probe is met.
// - It moves in at once when something comes between, and eases back out (about a third of a
//   second to close most of the gap) once it has gone; switched on again, it stands where it may
//   at once.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace cb {

class PhysicsSystem;

class PlayerCamera : public Component {
public:
    SceneObject* target() const { return target_.get(); }
    void setTarget(SceneObject* target) { target_ = target; }
    bool follow() const { return follow_; }
    void setFollow(bool follow) { follow_ = follow; }
    void setOffset(Vec3 offset) { offset_ = offset; }

    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;
    void onLateTick() override;

private:
    Ref<SceneObject> target_;
    bool follow_ = true;
    Vec3 offset_{0, 2, -4};
    float lookHeight_ = 1.5f;
    const PhysicsSystem* physics_ = nullptr;  // the scene's, taken when first started
    float probeRadius_ = 0.25f;
    float closest_ = 1.0f;
    static constexpr float kEaseOutSeconds = 0.3f;
    float distance_ = -1;  // from the head, as placed last; below 0 nothing placed yet
    void switchCamera(bool on);
    // Where the camera can stand between `head` and `wanted` with nothing solid between.
    Vec3 clearPlace(const SceneObject& target, Vec3 head, Vec3 wanted) const;

    bool warnedCamera_ = false;
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
