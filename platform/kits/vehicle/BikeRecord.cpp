/*
 * Registers the bike's record with the shared vehicle fields; the empty callback adds none.
 */
#include "platform/kits/vehicle/BikeRecord.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

const bool BikeRecord::registered_ =
    registerClass<BikeRecord>("BikeRecord", [](auto& c) { describeFields(c, [](auto&) {}); });

}  // namespace cb
