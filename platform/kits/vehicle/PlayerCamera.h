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

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace cb {

class PlayerCamera : public Component {
public:
    SceneObject* target() const { return target_.get(); }
    void setTarget(SceneObject* target) { target_ = target; }
    bool follow() const { return follow_; }
    void setFollow(bool follow) { follow_ = follow; }
    void setOffset(Vec3 offset) { offset_ = offset; }

    void onEnabled() override;
    void onDisabled() override;
    void onLateTick() override;

private:
    Ref<SceneObject> target_;
    bool follow_ = true;
    Vec3 offset_{0, 2, -4};
    float lookHeight_ = 1.5f;
    void switchCamera(bool on);

    bool warnedCamera_ = false;
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
