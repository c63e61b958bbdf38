#pragma once
// "BikeRecord": the parts of a motorbike that a rider getting on and the vehicle camera need, on
// the bike's root object (which also carries its VehicleStatus and BikeController).
//
// - Fields: "handleTrigger" (where the rider stands to get on; a trigger collider tagged
//   "HandleTrigger" under the root), "seatPoint", the camera view setting "switchViews",
//   "cameraDistance" (default 4), "cameraHeight" (default 1.6), "cameraAngle" (default 8), and
//   "driving" (as on CarRecord: a traffic driver has the handlebars).
// - Plain data; a bike has no door.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/CameraView.h"

namespace cb {

class BikeRecord : public Component {
public:
    SceneObject* handleTrigger() const { return handleTrigger_.get(); }
    void setHandleTrigger(SceneObject* o) { handleTrigger_ = o; }
    SceneObject* seatPoint() const { return seatPoint_.get(); }
    void setSeatPoint(SceneObject* o) { seatPoint_ = o; }

    CameraView cameraView() const { return {switchViews_, cameraDistance_, cameraHeight_, cameraAngle_}; }
    std::vector<Ref<SceneObject>>& switchViews() { return switchViews_; }
    void setCameraDistance(float metres) { cameraDistance_ = metres; }
    void setCameraHeight(float metres) { cameraHeight_ = metres; }
    void setCameraAngle(float degrees) { cameraAngle_ = degrees; }

    bool driving() const { return driving_; }
    void setDriving(bool driving) { driving_ = driving; }

private:
    Ref<SceneObject> handleTrigger_;
    Ref<SceneObject> seatPoint_;
    std::vector<Ref<SceneObject>> switchViews_;
    float cameraDistance_ = 4.0f;
    float cameraHeight_ = 1.6f;
    float cameraAngle_ = 8.0f;
    bool driving_ = false;
    static const bool registered_;
};

}  // namespace cb
