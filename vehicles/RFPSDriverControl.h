#pragma once
// Getting into and out of cars and motorbikes: on the player, it shows the get-in button while
// the player stands in a vehicle's handle trigger, and on request walks the player's body
// through the car sequence (to the door, open it, climb in, pull it shut, sit and drive, climb
// out, shut it) or the bike sequence (to the bike, mount, ride, dismount). Each step is an
// animation state of the player model and ends when its normalized time says so.
//
// - The vehicle is the nearest object above the handle trigger that carries a car or bike
//   record (a vehicle may stand inside a level group); a root with both records ends up in the
//   bike sequence.
// - Keys and the on-screen buttons both work, in either control mode: the entry request is key F
//   or the game's control holder's driving flag (set by the get-in button), the exit request key
//   F or that flag cleared (by the get-out button). A sequence taken by key sets the flag as the
//   button would (in, then out), so the two never disagree about where the player is. A tap of F
//   between two frames counts in the next.
// - While seated the vehicle camera follows the vehicle and the vehicle is the player's (status
//   3); getting out leaves it empty with the engine on (status 1).
// - With physics switched off while the sequence runs (kinematic body, collider and navigation
//   obstacle off), the handle trigger cannot fire again until the player is back on foot.
// - A missing vehicle manager, control singleton or control holder logs one line and the
//   sequence does not start; a trigger with no record above it leaves the button shown.

#include <cstdint>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class Animator;
class BikeRecord;
class CarController;
class CarRecord;
class Collider;
class NavMeshObstacle;
class Rigidbody;
class VehicleStatus;

enum class PlayerCarStatus1 : int {
    Idle = 0,
    OpenDoor = 1,
    inCar = 2,
    RollDoor = 3,
    Sit = 4,
    OutCar = 5,
    CloseDoor = 6
};
enum class PlayerBikeStatus1 : int { Idle = 0, GettingOn = 1, Sit = 2, GettingOff = 3 };

struct CharacterComponents {
    Ref<Rigidbody> myRigidbody;
    Ref<Collider> myCollider;
    Ref<NavMeshObstacle> myNavMeshObstacle;
};

class RFPSDriverControl : public Component {
public:
    static constexpr float kApproachSpeed = 3.0f;   // metres per second
    static constexpr float kApproachTurn = 250.0f;  // degrees per second
    static constexpr float kSeatTurn = 500.0f;      // degrees per second
    static constexpr float kDoorOpen = 45.0f;       // degrees

    CharacterComponents characterComponents;
    PlayerCarStatus1 playerCarStatus1 = PlayerCarStatus1::Idle;
    PlayerBikeStatus1 playerBikeStatus1 = PlayerBikeStatus1::Idle;
    bool gettingOnCar = false;
    bool gettingOnBike = false;
    Ref<Animator> m_Animator;
    Ref<CarRecord> carComponents;
    Ref<BikeRecord> bikeComponents;
    Ref<VehicleStatus> m_AIVehicle;
    Ref<CarController> m_VehicleControl;
    Ref<SceneObject> handleTrigger;
    Ref<SceneObject> door;
    Ref<SceneObject> sitPoint;

    void onStarted() override;
    void onTick() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    void GetinCar();
    void GetinBike();
    void ComponentsStatus(bool active);

    // Equality as the sequence tests it.
    static bool samePosition(Vec3 a, Vec3 b);
    static bool sameRotation(Quat a, Quat b);

private:
    // Shared by both sequences.
    bool readyToRun();
    float progress() const;
    void restart();
    void seat(SceneObject& seatPoint);
    void unseat();
    bool approach(const SceneObject& target);  // true once there
    void turnDoor(SceneObject* doorObject, float degrees, float rate);
    void driveFrom(SceneObject& vehicleRoot, const struct CameraView& view);
    void walkAgain();
    bool exitRequested() const;
    // Key F held, or pressed since the frame before however briefly (a tap between frames, which
    // a frame without a physics step would otherwise miss).
    bool keyAsked() const;
    std::uint64_t tappedInFrame_ = 0;
    void setStatus(int status);
    bool warnedMissing_ = false;
};

}  // namespace cb
