// The play commands (`walk-to`, `fight`) against a small yard of their own: a wall to walk
// round, a closed pen, a point in the air, a fighter and a car the player may sit in. Each run is
// a real `cellblock run` of a script, so the steering is the one a walkthrough gets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/scenario/ScenarioProgram.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

// The player at (0, 0, -8) facing +z; a 20 m wall across z = 0 between it and "/Far Side"; a
// pen closed on all four sides at x = 15; a fighter at (-10, 0, -8); a car at (20, 0, -20),
// facing +z, that the player sits in once it is switched on, and its garage 42 m on; a runner
// going from (-20, 0, -20) to (-20, 0, 20) at 2 m/s; a van parked across the way south of the
// player, which the mesh knows nothing of (it is a loose body).
const char* kYard = R"J({"objects": [
  {"name": "Ground", "components": [{"class": "NavMeshSurface", "childrenOnly": true}], "children": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "size": [60, 1, 60]}]},
    {"name": "Wall", "position": [0, 1, 0], "components": [{"class": "BoxCollider", "size": [20, 2, 1]}]},
    {"name": "Pen North", "position": [15, 1, 3], "components": [{"class": "BoxCollider", "size": [7, 2, 1]}]},
    {"name": "Pen South", "position": [15, 1, -3], "components": [{"class": "BoxCollider", "size": [7, 2, 1]}]},
    {"name": "Pen East", "position": [18, 1, 0], "components": [{"class": "BoxCollider", "size": [1, 2, 7]}]},
    {"name": "Pen West", "position": [12, 1, 0], "components": [{"class": "BoxCollider", "size": [1, 2, 7]}]}
  ]},
  {"name": "Far Side", "position": [0, 0, 8]},
  {"name": "Van", "position": [0, 0, -14], "components": [
    {"class": "BoxCollider", "center": [0, 1, 0], "size": [4.5, 2, 2]},
    {"class": "Rigidbody", "mass": 3000}]},
  {"name": "Past The Van", "position": [0, 0, -20]},
  {"name": "Pen", "position": [15, 0, 0]},
  {"name": "Up High", "position": [-20, 30, 20]},
  {"name": "Player", "tag": "Player", "position": [0, 0, -8], "components": [
    {"class": "CapsuleCollider", "center": [0, 1, 0]},
    {"class": "Rigidbody", "isKinematic": true},
    {"class": "FirstPersonWalker"},
    {"class": "PlayerPunch", "fist": "./Fist"}
  ], "children": [
    {"name": "Fist", "tag": "PlayerFist", "position": [0, 1.2, 0.6], "components": [
      {"class": "SphereCollider", "isTrigger": true, "radius": 0.3},
      {"class": "damageGiver", "DamageToGive": 25}
    ]}
  ]},
  {"name": "Fighter", "tag": "Flesh", "position": [-10, 0, -8], "components": [
    {"class": "CapsuleCollider", "center": [0, 1, 0]},
    {"class": "FightingPed_AA", "enabled": false},
    {"class": "HealthManager_AA", "HP": 50, "hp": 50, "EnemyTag": "PlayerFist"}
  ]},
  {"name": "Garage", "position": [28, 0, 22]},
  {"name": "Runway", "children": [
    {"name": "R1", "position": [-20, 0, -20]}, {"name": "R2", "position": [-20, 0, 20]}]},
  {"name": "Runner", "components": [
    {"class": "SplineFollower", "points": "/Runway/*", "speed": 2, "loop": false}]},
  {"name": "Controls", "components": [{"class": "DrivingControls"}]},
  {"name": "Car", "active": false, "position": [20, 0, -20], "components": [
    {"class": "VehicleStatus", "vehicleStatus": 3},
    {"class": "CarController"},
    {"class": "BoxCollider", "center": [0, 0.5, 0], "size": [1.8, 1, 4]},
    {"class": "Rigidbody", "mass": 1200}
  ]}
]})J";

struct Played {
    int code = -1;
    std::string out, err;
};

class PlayerPilotRun : public ::testing::Test {
protected:
    void SetUp() override {
        content_.write("build.json", R"J({"scenes": [{"name": "Yard", "file": "scenes/Yard.json"}]})J");
        content_.write("scenes/Yard.json", kYard);
    }

    Played run(const std::string& script) {
        content_.write("play.cbs", "start Yard\n" + script);
        ScenarioOptions options;
        options.script = (content_.root() / "play.cbs").string();
        options.contentRoot = content_.root();
        std::ostringstream out, err;
        Played r;
        r.code = runScenarioFile(options, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    test::ContentFolder content_;
};

TEST_F(PlayerPilotRun, WalksRoundTheWallToTheFarSideAndStopsThere) {
    // Straight ahead is the wall: only the path round its end (10 m aside) gets there. A person
    // at 4 m/s takes about 7 s for the 26 m or so.
    Played r =
        run("walk-to \"/Far Side\" within 0.5 timeout 20\n"
            "expect position /Player 0 0 8 0.55\n"
            "expect time 5 5\n"
            "frames 30\n"
            "expect position /Player 0 0 8 0.55\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PlayerPilotRun, EdgesRoundAParkedVanThePathRunsThrough) {
    // The path runs straight through the van; the player walks into its side, edges along it
    // and round its end (2.25 m aside), and goes on.
    Played r =
        run("walk-to \"/Past The Van\" within 0.5 timeout 15\n"
            "expect position /Player 0 0 -20 0.55\n"
            "expect position /Van 0 0 -14 0.5\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PlayerPilotRun, WedgedAgainstTheVanTurnsFurtherRoundUntilItMoves) {
    // Set down at the van's north side, a little off its middle, with the way straight through
    // it: edging along either side is refused there, so only a wider turn, up to stepping back,
    // frees the player. Without it he stood there for good (over 20 s).
    Played r =
        run("move /Player 2.3 0 -12.55\n"
            "frames 2\n"
            "walk-to \"/Past The Van\" within 0.5 timeout 8\n"
            "expect position /Player 0 0 -20 0.55\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PlayerPilotRun, CatchesUpWithATargetOnTheMove) {
    // The runner sets off 23 m away at 2 m/s; the player, at 4 m/s, catches it far from where it
    // started and before it stops at the end of its 40 m.
    Played r =
        run("walk-to /Runner within 1 timeout 15\n"
            "expect not position /Runner -20 0 -20 5\n"
            "expect not position /Player -20 0 -20 4\n"
            "expect not position /Runner -20 0 20 0.5\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PlayerPilotRun, FightsTheFighterDeadWithThePunch) {
    // 50 hit points, 25 a hit, at most a hit a second, and it dies on the hit after the one that
    // empties it: three hits after a 10 m walk.
    Played r =
        run("fight /Fighter timeout 20\n"
            "expect field /Fighter:FightingPed_AA.dead true\n"
            "expect field /Fighter:HealthManager_AA.hp -25\n"
            "expect time 4 4\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(PlayerPilotRun, DrivesTheCarToTheGarageByKeysOrOnScreenControlsAndStopsThere) {
    for (const char* mode : {"1", "2"}) {
        Played r = run(std::string("set DrivingControls.controlMode ") + mode +
                       "\nactivate /Car\n"
                       "drive-to /Garage within 4 timeout 30\n"
                       "expect position /Car 28 0.5 22 4.1\n"
                       "expect time 10 10\n"
                       "frames 60\n"
                       "expect position /Car 28 0.5 22 6\n");
        EXPECT_EQ(r.code, 0) << "control mode " << mode << ": " << r.err;
    }
}

TEST_F(PlayerPilotRun, BoundsAndImpossibleTargetsFailSayingWhy) {
    struct Case {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"walk-to \"/Far Side\" timeout 1\n", 1,
         "play.cbs:2: expected the player within 1.5 m of /Far Side within 1 s, got "},
        {"timescale 0\nwalk-to \"/Far Side\" timeout 0.5\n", 1,
         "got 16 m away, at (0, 0, -8) (the game is paused: time scale 0)"},
        {"walk-to /Pen timeout 5\n", 1,
         "play.cbs:2: expected the player within 1.5 m of /Pen, got no way to /Pen over the navigation mesh: "
         "the nearest reachable point"},
        {"walk-to \"/Up High\"\n", 1, "got /Up High at (-20, 30, 20), off the navigation mesh"},
        {"activate /Car\nwalk-to \"/Far Side\"\n", 1,
         "expected the player within 1.5 m of /Far Side, got the player is driving (/Car)"},
        {"activate /Car\ndrive-to /Garage timeout 1\n", 1,
         "play.cbs:3: expected the player's vehicle within 5 m of /Garage within 1 s, got "},
        {"drive-to /Garage\n", 1, "expected the player's vehicle within 5 m of /Garage, got the player on foot"},
        {"drive-to /Garage within 2 within 3\n", 2, "drive-to: within given twice"},
        {"shoot /Fighter\n", 2, "expected the player's weapons (a FirstPersonPlayer on /Player), got none"},
        {"fight /Fighter timeout 1\n", 1, "play.cbs:2: expected /Fighter dead within 1 s, got hp 50 of 50, "},
        {"fight /Wall\n", 1, "no root object \"Wall\""},
        {"fight /Ground/Wall\n", 2, "expected a fighter with a HealthManager_AA at /Ground/Wall, got /Ground/Wall"},
        {"walk-to /Pen within\n", 2, "walk-to: missing the metres after within"},
        {"walk-to /Pen timeout 1 timeout 2\n", 2, "walk-to: timeout given twice"},
        {"fight /Fighter within 2\n", 2, "fight: expected timeout S, got \"within\""},
        {"walk-to /Pen timeout -1\n", 2, "walk-to: expected the seconds after timeout"},
    };
    for (const auto& c : cases) {
        Played r = run(c.script);
        EXPECT_EQ(r.code, c.code) << c.script << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "gave:\n" << r.err;
    }
}

}  // namespace
}  // namespace cb
