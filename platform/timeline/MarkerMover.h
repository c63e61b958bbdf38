#pragma once
// Moves its object onto one of its markers, for cut scenes and scene events: bind
// "#car:MarkerMover.MoveTo(1)" and the object takes the world position and rotation of
// `markers`[1] at once. A marker the list lacks, or one that names nothing, logs one line and the
// object stays where it is.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class MarkerMover : public Component {
public:
    std::vector<Ref<SceneObject>> markers;

    void MoveTo(int marker);
};

}  // namespace cb
