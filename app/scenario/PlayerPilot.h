#pragma once
// The play commands of a scenario script (`walk-to`, `drive-to`, `fight`, `shoot`): the player is
// steered the way a person steers it, by the walker's move and turn input (a stick and a thumb),
// the look keys, the punch key, the fire button and the driving controls, frame by frame; it is
// never placed.
//
// - The player is the scene's active object tagged "Player" that carries a FirstPersonWalker;
//   its vehicle, the one whose VehicleStatus says the player drives it.
// - On foot the player follows the corners of a navigation-mesh path to the target, planned
//   again every kReplanSeconds of run time and whenever the target has moved by more than
//   kReplanMoved metres (a fighter that steps about). Without a mesh in the scene it heads
//   straight for the target. A target off the mesh, or one the mesh cannot reach (the nearest
//   reachable point further than the command's distance from it), fails at once.
// - What the mesh does not know of (a parked car, a loose crate) can stop the player: pushing for
//   kStallSeconds without getting a quarter of the way it should, it edges along the thing,
//   kSwerveDegrees off its way for kSwerveSeconds, keeping to one side until that side is
//   blocked too. Blocked on both sides without having got anywhere (wedged at a car's corner,
//   say), it turns kSwerveWiden further from its way on each side in turn, up to stepping back,
//   until it moves again. A vehicle follows the mesh the same way where it can, and heads
//   straight where it cannot.
// - A vehicle pushing for kVehicleStallSeconds without covering kVehicleStallMetres is jammed
//   against something (a parked bike, a lamp post): it backs off for kVehicleReverseSeconds,
//   steering so that its nose swings toward the side it will pass on, then drives on
//   kVehicleDetourDegrees off its way for kVehicleDetourSeconds. Jammed again on that detour, it
//   tries the other side.
// - Driving holds the keys ("w", "s", "a", "d") while the controls read the keyboard, and sets
//   the on-screen controls' throttle, brake and steering otherwise. It brakes for bends and for
//   the target, and once there brakes to a stop (within the same bound).
// - Every command is bounded by run time, so a paused game (time scale 0) fails at its timeout,
//   saying the game is paused, rather than hanging.
// - The walker's inputs are let go of when a command ends, however it ends.

#include <string>
#include <vector>

#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioValues.h"
#include "app/scenario/ScriptParser.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/nav/NavPath.h"

namespace cb {
class Collider;
class Component;
class Engine;
class FirstPersonWalker;
class PlayerPunch;
class SceneObject;
class VehicleStatus;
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
    static constexpr double kStallSeconds = 0.4;
    static constexpr double kSwerveSeconds = 1.0;
    static constexpr float kSwerveDegrees = 75.0f;
    static constexpr float kSwerveWiden = 45.0f;
    static constexpr float kSwerveWidest = 165.0f;
    // A vehicle passes a corner this near, and brakes at this rate for bends and the target.
    static constexpr float kVehicleCornerReached = 3.0f;
    static constexpr float kVehicleBraking = 3.0f;  // m/s²
    static constexpr float kVehicleCruise = 14.0f;  // m/s, at most
    static constexpr float kVehicleBend = 5.0f;     // m/s with the way more than 45° aside
    static constexpr double kVehicleStallSeconds = 1.5;
    static constexpr float kVehicleStallMetres = 0.5f;
    static constexpr double kVehicleReverseSeconds = 1.5;
    static constexpr double kVehicleDetourSeconds = 2.0;
    static constexpr float kVehicleDetourDegrees = 50.0f;

    PlayerPilot(Engine& engine, RefResolver& refs) : engine_(engine), refs_(refs) {}

    Outcome walkTo(const WalkTo& c);
    Outcome driveTo(const DriveTo& c);
    Outcome fight(const Fight& c);
    Outcome shoot(const Shoot& c);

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
    // `onFoot`: a target off the mesh fails (a vehicle heads straight for it instead); a corner
    // nearer than `reached` counts as passed.
    Leg nextLeg(Vec3 from, Vec3 goal, float within, float reached, bool onFoot, const std::string& what,
                const std::string& targetText);
    // Where to head for instead of `next` while the way is blocked by what the mesh does not
    // know of; `next` itself otherwise.
    Vec3 unblocked(Vec3 from, Vec3 next, float walkSpeed);
    // The same for a vehicle: what to do this frame when it is jammed or going round what jammed
    // it. `next` is turned to the detour's heading while it lasts.
    enum class Unjam { Drive, Reverse };
    Unjam unjammed(Vec3 from, Vec3& next, float bearingToNext);
    void startOnFoot();
    FirstPersonWalker* findWalker(std::string& why);
    // The scene's vehicles, gathered when a command starts; the one the player drives, or null.
    void findVehicles();
    SceneObject* drivenVehicle() const;
    Vec3 aimPoint(Vec3 eye, SceneObject& target);
    float gameDelta() const;
    std::string pausedNote() const;

    Engine& engine_;
    RefResolver& refs_;
    NavPath path_;
    bool planned_ = false;
    double plannedAt_ = 0;
    Vec3 plannedGoal_;
    bool progressKnown_ = false;
    Vec3 progressAt_;
    double progressTime_ = 0;  // game time
    double swerveUntil_ = 0;
    float swerveSide_ = 1.0f;
    int stalls_ = 0;           // in a row, with no headway in between
    double reverseUntil_ = 0;  // game time
    double detourUntil_ = 0;
    float detourSide_ = 1.0f;        // +1 round the right of what jammed it
    Ref<FirstPersonWalker> walker_;  // the player found last
    std::vector<Ref<VehicleStatus>> vehicles_;
    std::vector<VehicleStatus*> found_;
    std::vector<Collider*> parts_;  // of the target a shot aims at, kept to spare allocations
};

}  // namespace cb::scenario
