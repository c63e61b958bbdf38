#pragma once
// "BikeRecord": the parts of a motorbike that a rider getting on and the vehicle camera need, on
// the bike's root object (which also carries its VehicleStatus and BikeController). The fields
// of every vehicle record (see VehicleRecord.h); a bike has no door. Camera defaults: distance 4,
// height 1.6, angle 8.

#include "platform/kits/vehicle/VehicleRecord.h"

namespace cb {

class BikeRecord : public VehicleRecord {
public:
    BikeRecord() : VehicleRecord(4.0f, 1.6f, 8.0f) {}

private:
    static const bool registered_;
};

}  // namespace cb
