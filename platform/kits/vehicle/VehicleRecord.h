#pragma once
// What cars and bikes record alike: where the driver stands to get in ("handleTrigger", a
// trigger collider tagged "HandleTrigger" under the vehicle's root), where they sit
// ("seatPoint"), the vehicle camera's view setting ("switchViews", "cameraDistance",
// "cameraHeight", "cameraAngle") and "driving" (a traffic driver has the controls: the
// TrafficSpawner sets it when it takes the vehicle; whoever climbs in clears it).
// Plain data: the record does nothing by itself, so missing parts are the reader's to check.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/CameraView.h"

namespace cb {

class VehicleRecord : public Component {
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

protected:
    VehicleRecord(float cameraDistance, float cameraHeight, float cameraAngle)
        : cameraDistance_(cameraDistance), cameraHeight_(cameraHeight), cameraAngle_(cameraAngle) {}

    // The shared fields, for each record's registration; `beforeSeat` adds fields in between.
    template <typename Builder, typename Between> static void describeFields(Builder& c, Between beforeSeat) {
        c.field("handleTrigger", &VehicleRecord::handleTrigger_);
        beforeSeat(c);
        c.field("seatPoint", &VehicleRecord::seatPoint_);
        c.field("switchViews", &VehicleRecord::switchViews_);
        c.field("cameraDistance", &VehicleRecord::cameraDistance_);
        c.field("cameraHeight", &VehicleRecord::cameraHeight_);
        c.field("cameraAngle", &VehicleRecord::cameraAngle_);
        c.field("driving", &VehicleRecord::driving_);
    }

private:
    Ref<SceneObject> handleTrigger_;
    Ref<SceneObject> seatPoint_;
    std::vector<Ref<SceneObject>> switchViews_;
    float cameraDistance_;
    float cameraHeight_;
    float cameraAngle_;
    bool driving_ = false;
};

}  // namespace cb
