#pragma once
// Where the player went: the player's place on the ground at the end of every frame, with the
// run's clock, while a walkthrough plays.
//
// - The player is the scene's active object tagged "Player" that carries a FirstPersonWalker (as
//   the scenario runner steers it); while it drives, the vehicle whose VehicleStatus says the
//   player drives it stands for it; while no walker is active (a level that carries the player
//   hidden in a van), the first active object tagged "Player".
// - Both are looked up once per scene activation, not per frame; a frame with neither (a scene
//   between levels) records nothing.
// - With a level group to wait for, frames before it is shown (the mission text still up, the
//   player not yet on the level's start) and while it is hidden record nothing.
// - Times count from the first recorded frame, in seconds of the run's clock (real time in the
//   run, which goes on while a panel holds the game still).
// - Main thread only; added to and removed from the engine by its owner.

#include <vector>

#include "app/map/LevelSurvey.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"

namespace cb {
class Engine;
class FirstPersonWalker;
class SceneObject;
class VehicleStatus;
}  // namespace cb

namespace cb::levelmap {

struct PathSample {
    double seconds = 0;
    GroundPoint at;
};

class PathRecorder : public EngineSystem {
public:
    explicit PathRecorder(Engine& engine);

    const std::vector<PathSample>& samples() const { return samples_; }
    void onlyWhileShown(const SceneObject* group);

    void sceneActivated(Scene& scene) override;
    void endOfFrame() override;

private:
    Engine& engine_;
    Ref<const SceneObject> group_;
    bool waitForGroup_ = false;
    std::vector<Ref<FirstPersonWalker>> walkers_;
    std::vector<Ref<VehicleStatus>> vehicles_;
    std::vector<Ref<SceneObject>> tagged_;
    std::vector<PathSample> samples_;
    double began_ = -1;
};

}  // namespace cb::levelmap
