/*
 * Merges two input sources into the one set of driving inputs that callers read. Operations from
 * the on-screen controls write both a lasting copy and the live inputs, and each tick rebuilds the
 * live inputs from that copy before laying the held keys over them. Releasing a key therefore
 * brings back whatever the on-screen control still holds.
 */
#include "platform/kits/vehicle/DrivingControls.h"

#include <algorithm>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/kits/vehicle/VehicleManager.h"

namespace cb {

const bool DrivingControls::registered_ = registerClass<DrivingControls>("DrivingControls", [](auto& c) {
    c.field("controlMode", &DrivingControls::controlMode_);
    c.op("VehicleAccelForward", &DrivingControls::vehicleAccelForward);
    c.op("VehicleAccelBack", &DrivingControls::vehicleAccelBack);
    c.op("VehicleSteer", &DrivingControls::vehicleSteer);
    c.op("VehicleHandBrake", &DrivingControls::vehicleHandBrake);
    c.op("VehicleShift", &DrivingControls::vehicleShift);
    c.op("Jumping", &DrivingControls::jumping);
    c.op("GetInVehicle", &DrivingControls::getInVehicle);
    c.op("GetOutVehicle", &DrivingControls::getOutVehicle);
    c.op("CameraSwitch", &DrivingControls::cameraSwitch);
});

// The static weak handle is shared by all callers. A failed search leaves it empty, so each call
// searches the scene again until one is found; without a current engine the result is null.
DrivingControls* DrivingControls::instance() {
    static Ref<DrivingControls> cached;
    if (DrivingControls* found = cached.get()) return found;
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    DrivingControls* found = engine->scene().findFirst<DrivingControls>(true);
    cached = found;
    return found;
}

// The on-screen controls set what they hold, and it shows at once; the frame tick lays the keys
// held over it.
void DrivingControls::vehicleAccelForward(float amount) {
    // Both copies are needed: a value put only in inputs_ would be lost at the next tick, and one
    // put only in screen_ would not show until then.
    screen_.accelForward = inputs_.accelForward = std::clamp(amount, 0.0f, 1.0f);
}
void DrivingControls::vehicleAccelBack(float amount) {
    screen_.accelBack = inputs_.accelBack = std::clamp(amount, 0.0f, 1.0f);
}
void DrivingControls::vehicleSteer(float amount) { screen_.steer = inputs_.steer = std::clamp(amount, -1.0f, 1.0f); }
void DrivingControls::vehicleHandBrake(bool braking) { screen_.handBrake = inputs_.handBrake = braking; }
void DrivingControls::vehicleShift(bool shifting) { screen_.shift = inputs_.shift = shifting; }

// Does nothing when there is no manager or it has no camera.
void DrivingControls::cameraSwitch() {
    VehicleManager* manager = VehicleManager::instance();
    VehicleCamera* camera = manager ? manager->vehicleCamera() : nullptr;
    if (camera) camera->nextView();
}

void DrivingControls::onTick() {
    const Input& keys = engine().input();
    // Held now, or pressed since the last frame however briefly: a tap between two frames counts.
    auto on = [&](KeyCode a, KeyCode b) { return keys.key(a) || keys.keyDown(a) || keys.key(b) || keys.keyDown(b); };
    const bool forward = on(KeyCode::W, KeyCode::Up);
    const bool back = on(KeyCode::S, KeyCode::Down);
    const bool left = on(KeyCode::A, KeyCode::Left);
    const bool right = on(KeyCode::D, KeyCode::Right);
    // Each key decides its own input while it is down; the on-screen control's holds otherwise.
    inputs_ = screen_;
    // Either key takes over both pedals: with on-screen back at 0.6, holding W gives forward 1 and
    // back 0.
    if (forward || back) {
        inputs_.accelForward = forward ? 1.0f : 0.0f;
        inputs_.accelBack = back ? 1.0f : 0.0f;
    }
    // Left and right together give 1 - 1 = 0, which also overrides on-screen steering.
    if (left || right) inputs_.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    // Keys can only switch this on, so an on-screen hold survives when the key is up.
    if (on(KeyCode::Space, KeyCode::Space)) inputs_.handBrake = true;
    if (on(KeyCode::LeftShift, KeyCode::RightShift)) inputs_.shift = true;
    // Tests the press alone, since a held key would otherwise step the view every frame.
    if (keys.keyDown(KeyCode::C)) cameraSwitch();
}

}  // namespace cb
