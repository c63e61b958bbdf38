#pragma once
// One frame's driving inputs, whoever gives them (the player's controls or a traffic driver).
//
// - accelForward and accelBack in 0..1 (values outside are held to it by the controller),
//   steer in -1 (full left) .. 1 (full right).
// - handBrake locks the rear: strong braking and little side grip. shift spends the power-shift
//   reserve for extra power and top speed.

namespace cb {

struct VehicleInputs {
    float accelForward = 0;
    float accelBack = 0;
    float steer = 0;
    bool handBrake = false;
    bool shift = false;
};

}  // namespace cb
