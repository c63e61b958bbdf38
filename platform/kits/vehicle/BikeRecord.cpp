#include "platform/kits/vehicle/BikeRecord.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

const bool BikeRecord::registered_ = registerClass<BikeRecord>("BikeRecord", [](auto& c) {
    c.field("handleTrigger", &BikeRecord::handleTrigger_);
    c.field("seatPoint", &BikeRecord::seatPoint_);
    c.field("switchViews", &BikeRecord::switchViews_);
    c.field("cameraDistance", &BikeRecord::cameraDistance_);
    c.field("cameraHeight", &BikeRecord::cameraHeight_);
    c.field("cameraAngle", &BikeRecord::cameraAngle_);
    c.field("driving", &BikeRecord::driving_);
});

}  // namespace cb
