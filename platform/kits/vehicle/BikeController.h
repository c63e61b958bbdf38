#pragma once
// "BikeController": drives a motorbike's Rigidbody (the model is VehicleController's, with a
// bike's defaults: lighter, quicker to turn) and leans the rider's part of the bike into turns.
//
// - Fields: the driving model's (see VehicleController.h), "leanBody" (the object rolled into
//   turns, usually the visible frame; empty: no lean), "leanAngle" (degrees at full lock and
//   speed, default 25). The lean is set on leanBody's local rotation about its z axis, growing
//   with speed up to 10 m/s; only the visible part leans, the body stays upright.

#include "platform/core/Handle.h"
#include "platform/kits/vehicle/VehicleController.h"

namespace cb {

class SceneObject;

class BikeController : public VehicleController {
public:
    BikeController();
    float lean() const { return lean_; }
    const SceneObject* leanBody() const { return leanBody_.get(); }

protected:
    void afterDrive(float steer, float dt) override;

private:
    Ref<SceneObject> leanBody_;
    float leanAngle_ = 25.0f;
    float lean_ = 0;
    static const bool registered_;
};

}  // namespace cb
