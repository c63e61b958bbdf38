/*
 * Gathers the driver's wishes into inputs_, which has two writers: the operations store one value
 * each, while in keyboard mode the tick overwrites the pedals, steering, hand brake and shift from
 * the keys. The driving and jump flags are set by operations and setters, not by the tick.
 * Switching the camera view bypasses inputs_ and goes through the VehicleManager to its camera.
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

DrivingControls* DrivingControls::instance() {
    static Ref<DrivingControls> cached;
    // The scene is searched only while the handle is empty. A failed search leaves it empty, so a
    // holder that appears later is still found.
    if (DrivingControls* found = cached.get()) return found;
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    DrivingControls* found = engine->scene().findFirst<DrivingControls>(true);
    cached = found;
    return found;
}

void DrivingControls::vehicleAccelForward(float amount) { inputs_.accelForward = std::clamp(amount, 0.0f, 1.0f); }
void DrivingControls::vehicleAccelBack(float amount) { inputs_.accelBack = std::clamp(amount, 0.0f, 1.0f); }
void DrivingControls::vehicleSteer(float amount) { inputs_.steer = std::clamp(amount, -1.0f, 1.0f); }
void DrivingControls::vehicleHandBrake(bool braking) { inputs_.handBrake = braking; }
void DrivingControls::vehicleShift(bool shifting) { inputs_.shift = shifting; }

void DrivingControls::cameraSwitch() {
    VehicleManager* manager = VehicleManager::instance();
    // Without a manager or a camera the switch quietly does nothing.
    VehicleCamera* camera = manager ? manager->vehicleCamera() : nullptr;
    if (camera) camera->nextView();
}

void DrivingControls::onTick() {
    // Leaving here in the other modes keeps what the operations stored; going on would replace it
    // with the state of the keys every frame.
    if (controlMode_ != kKeyboard) return;
    const Input& keys = engine().input();
    const bool forward = keys.key(KeyCode::W) || keys.key(KeyCode::Up);
    const bool back = keys.key(KeyCode::S) || keys.key(KeyCode::Down);
    const bool left = keys.key(KeyCode::A) || keys.key(KeyCode::Left);
    const bool right = keys.key(KeyCode::D) || keys.key(KeyCode::Right);
    inputs_.accelForward = forward ? 1.0f : 0.0f;
    inputs_.accelBack = back ? 1.0f : 0.0f;
    // Left and right held together cancel to 0.
    inputs_.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    inputs_.handBrake = keys.key(KeyCode::Space);
    inputs_.shift = keys.key(KeyCode::LeftShift);
    // keyDown rather than key, so holding C steps one view and not one per frame.
    if (keys.keyDown(KeyCode::C)) cameraSwitch();
}

}  // namespace cb
