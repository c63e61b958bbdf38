#pragma once
// The prison yard by story level: up to level 13 the ground wears `ori` and the house stands;
// from level 14 on the ground wears `chang` and the house is gone. Decided when first started.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Prison_Materil_CHange : public Component {
public:
    Ref<SceneObject> Ground_;
    Ref<SceneObject> House_;
    ResourceRef ori, chang;

    void onStarted() override;
};

}  // namespace cb
