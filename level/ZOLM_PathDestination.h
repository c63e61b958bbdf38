#pragma once
// Marks its object as a destination of the guide arrows: registered one second after the
// object is switched on — only if it is still on then, and never twice — and removed the
// moment it is switched off.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class ZOLM_PathDestination : public Component {
public:
    static constexpr double kRegisterDelay = 1.0;

    void onEnabled() override;
    void onDisabled() override;
    void AddDestination();

private:
    unsigned pending_ = 0;  // which switch-on the delayed registration belongs to
};

}  // namespace cb
