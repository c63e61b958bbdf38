#pragma once
// "CarController": drives a car's Rigidbody (the model is VehicleController's) and owns the
// sounds of the driver's door.
//
// - Fields: the driving model's (see VehicleController.h), "openDoorSound" and
//   "closeDoorSound" (AudioSources, usually on the door).
// - playOpenDoor / playCloseDoor play them; a missing source logs one line naming the car and
//   plays nothing.

#include "platform/audio/AudioSource.h"
#include "platform/core/Handle.h"
#include "platform/kits/vehicle/VehicleController.h"

namespace cb {

class CarController : public VehicleController {
public:
    AudioSource* openDoorSound() const { return openDoorSound_.get(); }
    AudioSource* closeDoorSound() const { return closeDoorSound_.get(); }
    void setDoorSounds(AudioSource* open, AudioSource* close) {
        openDoorSound_ = open;
        closeDoorSound_ = close;
    }
    void playOpenDoor();
    void playCloseDoor();

private:
    Ref<AudioSource> openDoorSound_;
    Ref<AudioSource> closeDoorSound_;
    static const bool registered_;
};

}  // namespace cb
