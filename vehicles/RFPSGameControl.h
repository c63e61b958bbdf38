#pragma once
// The player's driving controls: the on-screen buttons' inputs, the requests to get into and out
// of a vehicle, the player model's graph for walking or driving, and the vehicle camera's views.
//
// - `manager` is the control holder created last (a weak handle: empty once its scene is gone).
//   The inputs and the request flag are shared by every holder, as the buttons of any scene set
//   them; a holder created with a new scene (each level, each restart) clears them all, as the
//   player starts on foot with no button held.
// - A get-in or get-out request is taken only when the previous one is 3 s of game time old
//   (`drivingTimer` back at 0); taking it swaps the player model's graph ("Animators/Player Model
//   New" to drive, "Animators/Player Model original" to walk).
// - `CameraSwitch` steps the vehicle camera through its n switch views and its chase view
//   (n + 1 positions).

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Animator;
class VehicleCamera;

class RFPSGameControl : public Component {
public:
    static constexpr float kRequestLock = 3.0f;
    static constexpr const char* kDrivingGraph = "Animators/Player Model New";
    static constexpr const char* kWalkingGraph = "Animators/Player Model original";

    static RFPSGameControl* manager();
    static inline float accelFwd = 0;
    static inline float accelBack = 0;
    static inline float steerAmount = 0;
    static inline bool shift = false;
    static inline bool brake = false;
    static inline bool driving = false;
    static inline bool jump = false;

    int controlMode = 1;
    Ref<SceneObject> getInVehicle;
    Ref<Animator> Anim;
    Ref<VehicleCamera> vehicleCamera;
    float drivingTimer = 0;

    void onCreated() override;
    void onStarted() override;
    void onTick() override;

    void VehicleAccelForward(float amount);
    void VehicleAccelBack(float amount);
    void VehicleSteer(float amount);
    void VehicleHandBrake(bool HBrakeing);
    void VehicleShift(bool Shifting);
    void Jumping();
    void GetInVehicle();
    void GetOutVehicle();
    void CameraSwitch();

private:
    void takeRequest(bool in, const char* graph);
};

}  // namespace cb
