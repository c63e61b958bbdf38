#pragma once
// The play commands of a scenario script (`walk-to`, `fight`): the player is steered the way a
// person steers it, by the walker's move and turn input (a stick and a thumb) and the punch key,
// frame by frame; it is never placed.
//
// - The player is the scene's active object tagged "Player" that carries a FirstPersonWalker.
// - On foot the player follows the corners of a navigation-mesh path to the target, planned
//   again every kReplanSeconds of run time and whenever the target has moved by more than
//   kReplanMoved metres (a fighter that steps about). Without a mesh in the scene it heads
//   straight for the target. A target off the mesh, or one the mesh cannot reach (the nearest
//   reachable point further than the command's distance from it), fails at once.
// - Every command is bounded by run time, so a paused game (time scale 0) fails at its timeout,
//   saying the game is paused, rather than hanging.
// - The walker's inputs are let go of when a command ends, however it ends.

#include <string>

#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioValues.h"
#include "app/scenario/ScriptParser.h"
#include "platform/core/Math.h"
#include "platform/nav/NavPath.h"

namespace cb {
class Component;
class Engine;
class FirstPersonWalker;
class PlayerPunch;
}  // namespace cb

namespace cb::scenario {

class PlayerPilot {
public:
    static constexpr double kReplanSeconds = 0.25;
    static constexpr float kReplanMoved = 0.5f;
    // A corner nearer than this on the ground plane counts as passed.
    static constexpr float kCornerReached = 0.2f;
    // The punch is thrown once the fighter lies within this many degrees of straight ahead.
    static constexpr float kPunchCone = 15.0f;

    PlayerPilot(Engine& engine, RefResolver& refs) : engine_(engine), refs_(refs) {}

    Outcome walkTo(const WalkTo& c);
    Outcome fight(const Fight& c);

    // The move and turn input that heads a walker standing at `from`, facing `forward`, for
    // `to`, without overshooting it or the heading within one frame of `dt` game seconds.
    struct Steer {
        float strafe = 0;
        float walk = 0;
        float turn = 0;
    };
    static Steer steerToward(Vec3 from, Vec3 forward, Vec3 to, bool slowDown, float walkSpeed, float turnSpeed,
                             float dt);

private:
    // Where the walker should head for next on its way to `goal`, planning as needed. An empty
    // `problem` when there is a way; the failure otherwise.
    struct Leg {
        Vec3 next;
        bool last = false;
        Outcome problem;
    };
    Leg nextLeg(Vec3 from, Vec3 goal, float within, const std::string& what, const std::string& targetText);
    FirstPersonWalker* findWalker(std::string& why);
    float gameDelta() const;
    std::string pausedNote() const;

    Engine& engine_;
    RefResolver& refs_;
    NavPath path_;
    bool planned_ = false;
    double plannedAt_ = 0;
    Vec3 plannedGoal_;
};

}  // namespace cb::scenario
