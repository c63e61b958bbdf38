/*
 * Registers the car's driving fields and door sounds, and plays those sounds on request. Both play
 * methods are also operations, so they can be called by name as well as from code.
 */
#include "platform/kits/vehicle/CarController.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool CarController::registered_ = registerClass<CarController>("CarController", [](auto& c) {
    describeFields(c);
    c.field("openDoorSound", &CarController::openDoorSound_);
    c.field("closeDoorSound", &CarController::closeDoorSound_);
    c.op("playOpenDoor", &CarController::playOpenDoor);
    c.op("playCloseDoor", &CarController::playCloseDoor);
});

void CarController::playOpenDoor() {
    // The handle is read at each call, so a source that has gone takes the warning path.
    if (AudioSource* source = openDoorSound_.get()) source->play();
    else Log::warning("CarController on ", object().path(), ": no openDoorSound to play");
}

void CarController::playCloseDoor() {
    if (AudioSource* source = closeDoorSound_.get()) source->play();
    else Log::warning("CarController on ", object().path(), ": no closeDoorSound to play");
}

}  // namespace cb
