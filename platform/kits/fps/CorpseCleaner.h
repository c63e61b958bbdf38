#pragma once
// The kit's body-removal component: once enabled, it removes its object (a corpse, a dropped
// gun) after the stay time. Registered as "CorpseCleaner".
//
// - Field "stayTime": game seconds from the moment the component is enabled (default 15). It may
//   be set after enabling, before the time is up; the count runs from the enabling either way.
// - Disabling it stops the count; enabling it again starts it afresh. A paused game (time scale
//   0) holds the count. A stay time of 0 or less removes the object on the next tick.
// - Removal is the engine's deferred destroy of the object and everything under it.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class CorpseCleaner : public Component {
public:
    float stayTime() const { return stayTime_; }
    void setStayTime(float seconds) { stayTime_ = seconds; }
    // Game seconds since it was last enabled.
    float elapsed() const { return elapsed_; }

    void onEnabled() override;
    void onTick() override;

private:
    float stayTime_ = 15.0f;
    float elapsed_ = 0.0f;
    bool removing_ = false;
    static const bool registered_;
};

}  // namespace cb
