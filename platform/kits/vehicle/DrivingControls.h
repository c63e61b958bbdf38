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
// - In keyboard mode the keys are read each frame and replace the inputs: "w"/"up" forward,
//   "s"/"down" back, "a"/"left" and "d"/"right" steer, "space" hand brake, "left shift" shift;
//   "c" going down switches the camera view. In on-screen mode the inputs stay as the last
//   operation left them.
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
    bool driving_ = false;
    bool jump_ = false;
    static const bool registered_;
};

}  // namespace cb
