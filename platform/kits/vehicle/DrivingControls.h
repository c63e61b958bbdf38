#pragma once
// "DrivingControls": the vehicle kit's own control holder, one per scene. The player's vehicle
// (vehicle status 3) drives by its inputs; a get-out request reads its driving flag.
//
// - instance(): the first DrivingControls on an active object of the loaded scene, cached in a
//   weak handle (it reads empty once the scene is gone, and the next call searches again).
// - Field "controlMode": 1 keyboard, 2 on-screen controls (default 1).
// - Operations of the on-screen controls, named as the game's control holder names its own:
//   VehicleAccelForward(float), VehicleAccelBack(float), VehicleSteer(float),
//   VehicleHandBrake(bool), VehicleShift(bool), Jumping(), GetInVehicle() (sets the driving
//   flag), GetOutVehicle() (clears it), CameraSwitch() (the vehicle camera's next view).
// - In either mode both work, side by side: the on-screen controls' operations set what they hold
//   until the next operation, and each frame the keys that are down lay themselves over it:
//   "w"/"up" forward, "s"/"down" back, "a"/"left" and "d"/"right" steer, "space" hand brake,
//   "left shift"/"right shift" shift; "c" going down switches the camera view. A key pressed and
//   released between two frames counts as down in the next one. The mode stays for what reads it.
// - Amounts are held to their ranges (0..1, steer -1..1) as they are set.

#include "platform/core/Component.h"
#include "platform/kits/vehicle/VehicleInputs.h"

namespace cb {

class DrivingControls : public Component {
public:
    static constexpr int kKeyboard = 1;
    static constexpr int kOnScreen = 2;

    static DrivingControls* instance();

    int controlMode() const { return controlMode_; }
    void setControlMode(int mode) { controlMode_ = mode; }
    bool driving() const { return driving_; }
    void setDriving(bool driving) { driving_ = driving; }
    bool jump() const { return jump_; }
    void setJump(bool jump) { jump_ = jump; }
    const VehicleInputs& inputs() const { return inputs_; }

    void vehicleAccelForward(float amount);
    void vehicleAccelBack(float amount);
    void vehicleSteer(float amount);
    void vehicleHandBrake(bool braking);
    void vehicleShift(bool shifting);
    void jumping() { jump_ = true; }
    void getInVehicle() { driving_ = true; }
    void getOutVehicle() { driving_ = false; }
    void cameraSwitch();

    void onTick() override;

private:
    int controlMode_ = kKeyboard;
    VehicleInputs inputs_;
    VehicleInputs screen_;  // as the on-screen controls left them
    bool driving_ = false;
    bool jump_ = false;
    static const bool registered_;
};

}  // namespace cb
