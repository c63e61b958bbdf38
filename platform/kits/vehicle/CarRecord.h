#pragma once
// "CarRecord": the parts of a car that a driver getting in and the vehicle camera need, on the
// car's root object (which also carries its VehicleStatus and CarController). The fields of
// every vehicle record (see VehicleRecord.h), plus "door" (the driver's door, turned about its
// local y). Camera defaults: distance 6, height 2, angle 10.

#include "platform/kits/vehicle/VehicleRecord.h"

namespace cb {

class CarRecord : public VehicleRecord {
public:
    CarRecord() : VehicleRecord(6.0f, 2.0f, 10.0f) {}

    SceneObject* door() const { return door_.get(); }
    void setDoor(SceneObject* o) { door_ = o; }

private:
    Ref<SceneObject> door_;
    static const bool registered_;
};

}  // namespace cb
