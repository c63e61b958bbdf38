#pragma once
// The floor below the world: the last resort under a level whose edge is closed by its walls,
// fences and water. Whatever gets past them and falls below `depth` (world y, metres) is put back
// where the level began, so a player never falls for ever with no way back but a restart.
//
// - The player on foot (the scene director's figure, with its walker on) goes back to the start
//   marker of the level being played, facing as the marker does. A seated player rides with the
//   vehicle and is not moved on its own.
// - The player's car goes back to the marker the level parks it on, at rest; each other of
//   `vehicles` (and the car in a level that parks it nowhere) to where it stood when the level
//   started.
// - One log line for each return, naming what fell and where it went.
// - A scene without a director, or a level without a start marker, returns the player to where it
//   stood when the level started.
//
// Fields: "depth" (default -5), "vehicles" (a list of objects).

#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class SceneObject;

class WorldFloor : public Component {
public:
    float depth = -5.0f;
    std::vector<Ref<SceneObject>> vehicles;

    void onStarted() override;
    void onTick() override;

    // How many things it has put back since the scene started.
    int returns() const { return returns_; }

private:
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    void putBack(SceneObject& thing, const Pose& pose);

    Ref<SceneObject> player_;
    Ref<SceneObject> car_;          // the director's car
    Ref<SceneObject> carMarker_;    // and where the level parks it
    Ref<SceneObject> playerStart_;  // the level's start marker, when the director names one
    Pose playerPose_;               // where the player stood when the level started
    std::vector<Pose> vehiclePoses_;
    int returns_ = 0;
};

}  // namespace cb
