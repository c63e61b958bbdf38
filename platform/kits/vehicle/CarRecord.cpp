#include "platform/kits/vehicle/CarRecord.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

const bool CarRecord::registered_ = registerClass<CarRecord>("CarRecord", [](auto& c) {
    c.field("handleTrigger", &CarRecord::handleTrigger_);
    c.field("door", &CarRecord::door_);
    c.field("seatPoint", &CarRecord::seatPoint_);
    c.field("switchViews", &CarRecord::switchViews_);
    c.field("cameraDistance", &CarRecord::cameraDistance_);
    c.field("cameraHeight", &CarRecord::cameraHeight_);
    c.field("cameraAngle", &CarRecord::cameraAngle_);
    c.field("driving", &CarRecord::driving_);
});

}  // namespace cb
