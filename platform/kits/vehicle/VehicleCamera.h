#pragma once
// "VehicleCamera": the camera that follows the vehicle being driven.
//
// - Fields: "target" (the vehicle's root), "switchViews" (fixed views: objects whose world pose
//   the camera takes), "switchIndex", "distance" (metres behind, default 6), "height" (metres
//   above, default 2), "angle" (degrees the chase view looks down, default 10).
// - Views: switch index 0 is the chase view, behind and above the target along its heading,
//   looking down by `angle`; index i from 1 to the number of switch views takes the pose of
//   switchViews[i - 1]. So with n switch views there are n + 1 positions. An index outside
//   0..n, or a switch view that reads empty, gives the chase view with one warning.
// - nextView(): the index goes up by one and back to 0 after n.
// - The component's enabled flag is the camera's: enabling or disabling it does the same to the
//   Camera on its object (no Camera there: one warning naming the object).
//   It places itself in the late tick, after everything moved.
// - No target: one warning naming the object, and it stays where it is until it has one.

#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/CameraView.h"

namespace cb {

class VehicleCamera : public Component {
public:
    SceneObject* target() const { return target_.get(); }
    void setTarget(SceneObject* target) { target_ = target; }
    int switchIndex() const { return switchIndex_; }
    void setSwitchIndex(int index) { switchIndex_ = index; }
    std::span<const Ref<SceneObject>> switchViews() const { return switchViews_; }
    std::size_t switchViewCount() const { return switchViews_.size(); }
    void setSwitchViews(std::span<const Ref<SceneObject>> views);
    float distance() const { return distance_; }
    void setDistance(float metres) { distance_ = metres; }
    float height() const { return height_; }
    void setHeight(float metres) { height_ = metres; }
    float angle() const { return angle_; }
    void setAngle(float degrees) { angle_ = degrees; }
    // The switch views, distance, height and angle at once (a record's camera view setting).
    void setView(const CameraView& view);

    void nextView();
    // Puts the camera where its view says now (the late tick does this every frame).
    void place();

    void onEnabled() override;
    void onDisabled() override;
    void onLateTick() override;

private:
    void placeChase(const SceneObject& target);

    Ref<SceneObject> target_;
    std::vector<Ref<SceneObject>> switchViews_;
    int switchIndex_ = 0;
    float distance_ = 6.0f;
    float height_ = 2.0f;
    float angle_ = 10.0f;
    void switchCamera(bool on);

    bool warnedCamera_ = false;
    bool warnedTarget_ = false;
    bool warnedView_ = false;
    static const bool registered_;
};

}  // namespace cb
