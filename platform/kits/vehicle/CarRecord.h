#pragma once
// "CarRecord": the parts of a car that a driver getting in and the vehicle camera need, on the
// car's root object (which also carries its VehicleStatus and CarController).
//
// - Fields: "handleTrigger" (where the driver stands to get in; a trigger collider tagged
//   "HandleTrigger" under the root), "door" (the driver's door, turned about its local y),
//   "seatPoint" (where the driver sits), the camera view setting "switchViews", "cameraDistance"
//   (default 6), "cameraHeight" (default 2), "cameraAngle" (default 10), and "driving".
// - driving: a traffic driver has the wheel. The TrafficSpawner sets it when it takes the car;
//   whoever climbs in clears it, and the car's TrafficDriver then lets go (brakes) and the
//   spawner gives the car up.
// - Plain data: the record does nothing by itself, so missing parts are the reader's to check.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/CameraView.h"

namespace cb {

class CarRecord : public Component {
public:
    SceneObject* handleTrigger() const { return handleTrigger_.get(); }
    void setHandleTrigger(SceneObject* o) { handleTrigger_ = o; }
    SceneObject* door() const { return door_.get(); }
    void setDoor(SceneObject* o) { door_ = o; }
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
    Ref<SceneObject> door_;
    Ref<SceneObject> seatPoint_;
    std::vector<Ref<SceneObject>> switchViews_;
    float cameraDistance_ = 6.0f;
    float cameraHeight_ = 2.0f;
    float cameraAngle_ = 10.0f;
    bool driving_ = false;
    static const bool registered_;
};

}  // namespace cb
