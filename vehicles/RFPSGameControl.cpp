#include "vehicles/RFPSGameControl.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/vehicle/VehicleCamera.h"
#include "platform/kits/vehicle/VehicleManager.h"

namespace cb {

namespace {
using R = RFPSGameControl;
const bool registered = registerClass<R>("RFPSGameControl", [](auto& c) {
    c.field("controlMode", &R::controlMode)
        .field("getInVehicle", &R::getInVehicle)
        .field("Anim", &R::Anim)
        .field("vehicleCamera", &R::vehicleCamera)
        .field("drivingTimer", &R::drivingTimer);
    c.op("VehicleAccelForward", &R::VehicleAccelForward)
        .op("VehicleAccelBack", &R::VehicleAccelBack)
        .op("VehicleSteer", &R::VehicleSteer)
        .op("VehicleHandBrake", &R::VehicleHandBrake)
        .op("VehicleShift", &R::VehicleShift)
        .op("Jumping", &R::Jumping)
        .op("GetInVehicle", &R::GetInVehicle)
        .op("GetOutVehicle", &R::GetOutVehicle)
        .op("CameraSwitch", &R::CameraSwitch);
});
Ref<RFPSGameControl>& latest() {
    static Ref<RFPSGameControl> ref;
    return ref;
}
}  // namespace

RFPSGameControl* RFPSGameControl::manager() { return latest().get(); }

void RFPSGameControl::onCreated() {
    latest() = this;
    // A scene starts with the player on foot and no button held: a request left from the scene
    // before (a level won at the wheel) would put them into the first car they walk past, and
    // the gas, the wheel or the brake held then would still be held.
    accelFwd = 0;
    accelBack = 0;
    steerAmount = 0;
    shift = false;
    brake = false;
    driving = false;
    jump = false;
}

void RFPSGameControl::onStarted() {
    VehicleManager* vehicles = VehicleManager::instance();
    if (VehicleCamera* camera = vehicles ? vehicles->vehicleCamera() : nullptr) vehicleCamera = camera;
    else Log::warning(object().path(), ": RFPSGameControl found no vehicle manager with a vehicle camera");
}

// Stops at exactly 0, the value takeRequest tests for: with 0.01 left and a 0.02 s frame the
// result is 0, not -0.01. A negative remainder would block every later request.
void RFPSGameControl::onTick() { drivingTimer = std::max(0.0f, drivingTimer - engine().time().deltaTime()); }

void RFPSGameControl::VehicleAccelForward(float amount) { accelFwd = amount; }
void RFPSGameControl::VehicleAccelBack(float amount) { accelBack = amount; }
void RFPSGameControl::VehicleSteer(float amount) { steerAmount = amount; }
void RFPSGameControl::VehicleHandBrake(bool HBrakeing) { brake = HBrakeing; }
void RFPSGameControl::VehicleShift(bool Shifting) { shift = Shifting; }
void RFPSGameControl::Jumping() { jump = true; }

void RFPSGameControl::takeRequest(bool in, const char* graph) {
    if (drivingTimer != 0) return;
    driving = in;
    drivingTimer = kRequestLock;
    Log::info(in ? "get in vehicle" : "get out of vehicle");
    // A name that is no graph leaves the model without one, as the resources say.
    if (Animator* model = refTarget(*this, Anim, "Anim")) model->setController(graph);
}

void RFPSGameControl::GetInVehicle() { takeRequest(true, kDrivingGraph); }
void RFPSGameControl::GetOutVehicle() { takeRequest(false, kWalkingGraph); }

void RFPSGameControl::CameraSwitch() {
    VehicleCamera* camera = refTarget(*this, vehicleCamera, "vehicleCamera");
    if (!camera) return;
    const int next = camera->switchIndex() + 1;
    camera->setSwitchIndex(next > static_cast<int>(camera->switchViewCount()) ? 0 : next);
}

}  // namespace cb
