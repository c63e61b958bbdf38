/*
 * Registers the car's record, using the callback to add the door to the shared vehicle fields.
 */
#include "platform/kits/vehicle/CarRecord.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

const bool CarRecord::registered_ = registerClass<CarRecord>(
    "CarRecord", [](auto& c) { describeFields(c, [](auto& b) { b.field("door", &CarRecord::door_); }); });

}  // namespace cb
