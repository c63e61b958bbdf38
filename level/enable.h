#pragma once
// Each time its object is switched on, the story director's mission-text panel closes.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class enable : public Component {
public:
    void onEnabled() override;
};

}  // namespace cb
