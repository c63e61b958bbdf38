#pragma once
// What a level holds, read from the loaded scene for its map: its ground and walls, the
// navigation mesh, and each thing a level author places, found by the game's own classes.
//
// - The level is the director's entry for it (`Levels`); the things of the other levels'
//   entries are left out. Everything in the level's group is read, shown or not yet shown
//   (`later`: a destination revealed by a checkpoint, enemies a dialogue switches on); of the
//   rest of the scene only what is active and stands within the level's frame.
// - Kinds, by class (the first that matches; below a fighter, a vehicle, a coin or a pickup
//   nothing more is read, they are its parts):
//   fighters (FightingPed_AA, AICharacterDamage, NpcBrain, NpcShooter, NpcDamage), vehicles
//   (VehicleStatus, CarController, BikeController, VehicleController, TrafficDriver,
//   SplineFollower), checkpoints (CheckPoints, Level_T_Check_Point, Arrow_Level), destinations
//   (DestinationPoint), coins (CoinsCollection), weapon pickups (GunPickup), doors and gates
//   (doorOpen, DorOpen, DorOpenJail, DorOpenJailother, GateOpen, HomeDoorOpen, prisonGateOpen),
//   guide targets (ZOLM_PathDestination); in the level's group also figures (a SkinnedMeshRenderer) and props
//   (a MeshRenderer). The start is the director's `PlayerPositions` entry; a car marker is a
//   director's car marker that lies in the level's group or that the director parked the
//   player's car on.
// - Ground and walls are the solid box colliders that carry no body; a box rising more than
//   kWallHeight above the ground's top is a wall.
// - Positions are world metres; the map looks down the y axis, x to the east, z to the north.
// - Read once, after the director has shown the level and placed the player and the car.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {
class Engine;
class SceneObject;
}  // namespace cb

namespace cb::levelmap {

enum class MarkKind {
    Start,
    Checkpoint,
    Destination,
    GuideTarget,
    Coin,
    Fighter,
    Vehicle,
    CarMarker,
    Pickup,
    Door,
    Figure,
    Prop
};

// A place on the ground plane: x east, z north.
struct GroundPoint {
    float x = 0, z = 0;
};

struct Mark {
    MarkKind kind = MarkKind::Prop;
    std::string label;
    GroundPoint at;
    float heading = 0;                   // degrees clockwise from north, the way it faces
    std::vector<GroundPoint> footprint;  // its box from above, when it has one; else a point
    bool later = false;                  // not shown when the level starts
    bool inLevel = false;                // placed in the level's own group
    std::vector<GroundPoint> route;      // the way it follows (a patrol, a vehicle's route), if any
    bool routeLoops = false;
    Ref<const SceneObject> object;  // what it was read from; empty once that is gone
};

struct Solid {
    std::vector<GroundPoint> corners;
    float top = 0;  // metres
    bool wall = false;
};

struct Frame {
    float west = 0, east = 0, south = 0, north = 0;
    bool contains(GroundPoint p) const { return p.x >= west && p.x <= east && p.z >= south && p.z <= north; }
};

struct LevelSurvey {
    static constexpr float kWallHeight = 0.5f;
    static constexpr float kMargin = 8;     // metres of surroundings around what the level holds
    static constexpr float kSmallest = 30;  // metres: the shortest side of a frame

    bool escape = false;
    int level = 0;
    std::string group;  // the level group's name
    Frame frame;
    std::vector<Solid> solids;
    std::vector<std::vector<GroundPoint>> navPolygons;
    std::vector<Mark> marks;

    // The frame holds what the level's group holds, its start and car markers, and `alsoShow`
    // (the way a walkthrough went), with the margin. Null, with `error` saying why, when the scene
    // has no director or the director no entry for the level.
    static std::optional<LevelSurvey> read(Engine& engine, bool escape, int level,
                                           const std::vector<GroundPoint>& alsoShow, std::string& error);
};

const char* kindName(MarkKind kind);

}  // namespace cb::levelmap
