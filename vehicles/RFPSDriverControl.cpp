/*
 * Walks the player into a car or onto a bike, keeps them seated while they drive, and brings them
 * out again. The handle trigger picks the vehicle and raises gettingOnCar or gettingOnBike; onTick
 * then runs GetinCar() or GetinBike() each frame, a state machine paced by the model's animation
 * progress. RFPSGameControl::driving is shared with the on-screen buttons and serves as both entry
 * and exit request, so the code sets or clears it at each handover. The player's physical parts
 * are off from the approach until unseat().
 */
#include "vehicles/RFPSDriverControl.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/vehicle/BikeRecord.h"
#include "platform/kits/vehicle/CarController.h"
#include "platform/kits/vehicle/CarRecord.h"
#include "platform/kits/vehicle/DrivingControls.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "vehicles/RFPSGameControl.h"

namespace cb {

namespace {

// Names handed to the animator: the first two are states to play, the status names are floats that
// number the step, and the last two are bools that hold while the sequence lasts. The model's
// driving graph has to use the same spellings.
constexpr const char* kCarState = "Drive Car";
constexpr const char* kBikeState = "Drive Bike";
constexpr const char* kCarStatus = "CarStatus";
constexpr const char* kBikeStatus = "BikeStatus";
constexpr const char* kDriveCar = "DriveCar";
constexpr const char* kDriveBike = "DriveBike";
// One key asks both to get in and to get out, which is why a press must be used up once it has
// been acted on.
constexpr KeyCode kGetInKey = KeyCode::F;

using D = RFPSDriverControl;
// Ties the field names used in scene data to the members, so a changed string here stops matching
// existing scenes. The current step and the two gettingOn flags are fields as well.
const bool registered = registerClass<D>("RFPSDriverControl", [](auto& c) {
    c.record("characterComponents", &D::characterComponents,
             [](auto& r) {
                 r.field("myRigidbody", &CharacterComponents::myRigidbody)
                     .field("myCollider", &CharacterComponents::myCollider)
                     .field("myNavMeshObstacle", &CharacterComponents::myNavMeshObstacle);
             })
        .field("playerCarStatus1", &D::playerCarStatus1)
        .field("playerBikeStatus1", &D::playerBikeStatus1)
        .field("gettingOnCar", &D::gettingOnCar)
        .field("gettingOnBike", &D::gettingOnBike)
        .field("m_Animator", &D::m_Animator)
        .field("carComponents", &D::carComponents)
        .field("bikeComponents", &D::bikeComponents)
        .field("m_AIVehicle", &D::m_AIVehicle)
        .field("m_VehicleControl", &D::m_VehicleControl)
        .field("handleTrigger", &D::handleTrigger)
        .field("door", &D::door)
        .field("sitPoint", &D::sitPoint);
});

// The nearest object at or above `from` that carries a vehicle record.
SceneObject* vehicleAbove(SceneObject* from) {
    // The search starts at the handle itself and climbs, so the trigger may sit at any depth below
    // the object with the record. With nested records the innermost one wins.
    for (SceneObject* o = from; o; o = o->parent())
        if (o->getComponent<CarRecord>() || o->getComponent<BikeRecord>()) return o;
    return nullptr;
}

}  // namespace

bool RFPSDriverControl::samePosition(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    // Compares the squared distance, which saves a root: 1e-10 squared means 1e-5 in length.
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

// For unit quaternions the dot is the cosine of half the angle between them, so this limit accepts
// a difference of about 0.16 degrees.
bool RFPSDriverControl::sameRotation(Quat a, Quat b) { return dot(a, b) > 0.999999f; }

void RFPSDriverControl::onStarted() {
    // The scene's controls override whatever animator the field was loaded with; without them the
    // loaded one is kept.
    if (RFPSGameControl* controls = RFPSGameControl::manager()) m_Animator = controls->Anim;
    else Log::warning(object().path(), ": RFPSDriverControl found no RFPSGameControl in the scene");
}

bool RFPSDriverControl::keyAsked() const {
    const Input& keys = engine().input();
    const std::uint64_t frame = engine().time().frameCount();
    // A tap counts in its own frame and the next, so a trigger call that comes one frame late
    // still sees it: a tap in frame 10 holds for 10 and 11. Zero means no tap is waiting, and the
    // test for it comes first so that early frames do not match by accident.
    return keys.key(kGetInKey) || keys.keyDown(kGetInKey) || (tappedInFrame_ != 0 && frame - tappedInFrame_ <= 1);
}

void RFPSDriverControl::onTick() {
    // Noted before the sequences run, so a step that asks in this same tick already sees the tap.
    if (engine().input().keyDown(kGetInKey)) tappedInFrame_ = engine().time().frameCount();
    if (gettingOnCar) GetinCar();
    else if (gettingOnBike) GetinBike();
}

// --- The handle trigger ------------------------------------------------------------------------

void RFPSDriverControl::onTriggerStay(Collider& other) {
    // Colliders without the tag are ignored here and in onTriggerExit, so other triggers neither
    // show nor hide the button.
    if (!other.object().compareTag("HandleTrigger")) return;
    RFPSGameControl* controls = RFPSGameControl::manager();
    if (!controls) {
        if (!warnedMissing_)
            Log::warning(object().path(), ": RFPSDriverControl found no RFPSGameControl; no vehicle can be entered");
        warnedMissing_ = true;
        return;
    }
    // Shown on every call while the player stands at the handle, asked or not; it is hidden again
    // once a vehicle is taken or the player leaves.
    if (SceneObject* button = controls->getInVehicle.get()) button->setActive(true);
    const bool request = keyAsked() || RFPSGameControl::driving;
    // The order matters: readyToRun() may log, so it is asked only once the player really wants to
    // get in.
    if (!request || !readyToRun()) return;
    SceneObject* root = vehicleAbove(&other.object());
    if (!root) return;  // no record: the button stays and nothing changes
    // Everything the sequence needs is copied from the record here, before onTick starts it. If an
    // object carried both records, the bike block below would run second and its flags would win.
    if (CarRecord* car = root->getComponent<CarRecord>()) {
        carComponents = car;
        m_AIVehicle = root->getComponent<VehicleStatus>();
        m_VehicleControl = root->getComponent<CarController>();
        door = car->door();
        handleTrigger = car->handleTrigger();
        sitPoint = car->seatPoint();
        gettingOnCar = true;
        gettingOnBike = false;
        if (SceneObject* button = controls->getInVehicle.get()) button->setActive(false);
    }
    // A bike fills in neither a door nor a CarController, and GetinBike() uses neither.
    if (BikeRecord* bike = root->getComponent<BikeRecord>()) {
        bikeComponents = bike;
        m_AIVehicle = root->getComponent<VehicleStatus>();
        handleTrigger = bike->handleTrigger();
        sitPoint = bike->seatPoint();
        gettingOnCar = false;
        gettingOnBike = true;
        if (SceneObject* button = controls->getInVehicle.get()) button->setActive(false);
    }
    // Taken by key or by button, the player is now asking to be in: the get-out button and the
    // exit request read the flag from here on.
    RFPSGameControl::driving = true;
    // The press is spent on getting in; otherwise its memory into the next frame could also be
    // read as a request to get out.
    tappedInFrame_ = 0;
}

void RFPSDriverControl::onTriggerExit(Collider& other) {
    if (!other.object().compareTag("HandleTrigger")) return;
    if (RFPSGameControl* controls = RFPSGameControl::manager())
        if (SceneObject* button = controls->getInVehicle.get()) button->setActive(false);
}

bool RFPSDriverControl::readyToRun() {
    // Picks the first thing that is absent, so a single warning names a single cause. The
    // warnedMissing_ flag is shared with onTriggerStay, which is called over and over, so this
    // component warns about missing parts once in total.
    const char* missing = !VehicleManager::instance()    ? "a VehicleManager"
                          : !DrivingControls::instance() ? "the vehicle kit's DrivingControls"
                          : !m_Animator.get()            ? "the player model's Animator"
                                                         : nullptr;
    if (!missing) return true;
    if (!warnedMissing_)
        Log::warning(object().path(), ": RFPSDriverControl needs ", missing, "; the sequence does not start");
    warnedMissing_ = true;
    return false;
}

// --- Shared steps ------------------------------------------------------------------------------

float RFPSDriverControl::progress() const {
    const Animator* model = m_Animator.get();
    return model ? model->normalizedTime() : 0.0f;
}

void RFPSDriverControl::restart() {
    // Each step measures progress() from its own beginning. Without the restart, the value of 1 or
    // more that ended one step would end the next one at once.
    if (Animator* model = m_Animator.get()) model->restartState();
}

void RFPSDriverControl::seat(SceneObject& seatPoint) {
    // The opening step calls this every tick, so the parent is set only when it differs.
    if (object().parent() != &seatPoint) object().setParent(&seatPoint, true);
}

void RFPSDriverControl::unseat() {
    object().setParent(nullptr, true);
    // The yaw is read after detaching and is all that is kept, so a player leaving a tilted
    // vehicle stands upright: angles of (12, 90, 5) become (0, 90, 0).
    const float yaw = transform().eulerAngles().y;
    ComponentsStatus(true);
    transform().setEulerAngles({0, yaw, 0});
}

// Moves and turns one frame's worth towards the target and reports true only when both have
// arrived. Callers on the way in wait for that; on the way out the result is ignored and the
// animation decides when to go on.
bool RFPSDriverControl::approach(const SceneObject& target) {
    const float dt = engine().time().deltaTime();
    const Transform& to = target.transform();
    transform().setPosition(moveTowards(transform().position(), to.position(), kApproachSpeed * dt));
    transform().setRotation(rotateTowards(transform().rotation(), to.rotation(), kApproachTurn * dt));
    return samePosition(transform().position(), to.position()) && sameRotation(transform().rotation(), to.rotation());
}

// The target is an absolute local angle, so calling this every tick closes in on it and then
// holds. At a rate of 300 and a frame of 1/60 s the door turns 5 degrees per call. A vehicle
// without a door is accepted.
void RFPSDriverControl::turnDoor(SceneObject* doorObject, float degrees, float rate) {
    if (!doorObject) return;
    Transform& t = doorObject->transform();
    t.setLocalRotation(
        rotateTowards(t.localRotation(), Quat::euler({0, degrees, 0}), rate * engine().time().deltaTime()));
}

void RFPSDriverControl::setStatus(int status) {
    if (VehicleStatus* s = m_AIVehicle.get()) s->setVehicleStatus(status);
}

// Runs on every tick spent seated, so each call here has to bear repeating. The chase camera gets
// its view and target before it is enabled, so it never starts on those of an earlier vehicle.
void RFPSDriverControl::driveFrom(SceneObject& vehicleRoot, const CameraView& view) {
    VehicleManager* vehicles = VehicleManager::instance();
    if (!vehicles) return;
    if (PlayerCamera* onFoot = vehicles->playerCamera()) onFoot->setEnabled(false);
    if (VehicleCamera* chase = vehicles->vehicleCamera()) {
        chase->setView(view);
        chase->setTarget(&vehicleRoot);
        chase->setEnabled(true);
    }
    setStatus(VehicleStatus::kPlayer);
}

// The reverse of the camera half of driveFrom(). The vehicle's status is left alone, as the exit
// step has already set it.
void RFPSDriverControl::walkAgain() {
    VehicleManager* vehicles = VehicleManager::instance();
    if (!vehicles) return;
    if (PlayerCamera* onFoot = vehicles->playerCamera()) onFoot->setEnabled(true);
    if (VehicleCamera* chase = vehicles->vehicleCamera()) chase->setEnabled(false);
}

bool RFPSDriverControl::exitRequested() const {
    // The same holder as the entry request: reading the kit's own flag here would take an
    // on-screen driver out of the car the moment they sat down.
    if (!RFPSGameControl::manager()) return false;
    // Entry sets the flag, so finding it false while seated means the on-screen button has cleared
    // it since.
    return keyAsked() || !RFPSGameControl::driving;
}

// Called with false on every tick of the approach and with true from unseat(). The body takes the
// opposite value: kinematic while the other parts are off, so physics does not push a player whom
// the sequence is moving. Each part may be absent.
void RFPSDriverControl::ComponentsStatus(bool active) {
    if (NavMeshObstacle* obstacle = characterComponents.myNavMeshObstacle.get()) obstacle->setEnabled(active);
    if (Rigidbody* body = characterComponents.myRigidbody.get()) body->setKinematic(!active);
    if (Collider* collider = characterComponents.myCollider.get()) collider->setEnabled(active);
    // The walker is a physical part too: it owns a solid capsule of its own and puts the player
    // where that capsule is every frame, so left on it would pin the player to the kerb (and
    // walk on the keys that now drive).
    if (FirstPersonWalker* walker = getComponent<FirstPersonWalker>(); walker && walker->enabled() != active)
        walker->setEnabled(active);
}

// --- The car -----------------------------------------------------------------------------------

void RFPSDriverControl::GetinCar() {
    CarRecord* car = carComponents.get();
    Animator* model = m_Animator.get();
    SceneObject* seatAt = sitPoint.get();
    SceneObject* standAt = handleTrigger.get();
    // The references are fetched afresh every tick, since any of them may go away in the middle of
    // a sequence. The door and the sounds are left out of the test because the steps can do
    // without them.
    if (!car || !model || !seatAt || !standAt) {
        Log::warning(object().path(), ": RFPSDriverControl lost its car, seat, handle or animator; the sequence stops");
        gettingOnCar = false;
        return;
    }
    CarController* sounds = m_VehicleControl.get();
    const float p = progress();
    switch (playerCarStatus1) {
        case PlayerCarStatus1::Idle:
            // Parented before the walk to the handle, so a vehicle that still rolls carries the
            // player along.
            seat(*seatAt);
            ComponentsStatus(false);
            if (approach(*standAt)) {
                restart();
                model->setFloat(kCarStatus, 1);
                model->setBool(kDriveCar, true);
                model->play(kCarState);
                if (sounds) sounds->playOpenDoor();
                playerCarStatus1 = PlayerCarStatus1::OpenDoor;
            }
            break;
        case PlayerCarStatus1::OpenDoor:
            if (p >= 1) {
                model->setFloat(kCarStatus, 2);
                restart();
                playerCarStatus1 = PlayerCarStatus1::inCar;
            } else if (p > 0.6f) {
                // The door starts only in the last 40% of this step: at p = 0.5 nothing moves, at
                // p = 0.7 it turns.
                turnDoor(door.get(), kDoorOpen, 300);
            }
            break;
        case PlayerCarStatus1::inCar:
            car->setDriving(false);
            if (p >= 1) {
                model->setFloat(kCarStatus, 3);
                restart();
                playerCarStatus1 = PlayerCarStatus1::RollDoor;
            } else if (p > 0.3f) {
                transform().setPosition(moveTowards(transform().position(), seatAt->transform().position(),
                                                    kApproachSpeed * engine().time().deltaTime()));
            } else {
                // First the turn, then the move: up to p = 0.3 the player turns to the identity
                // local rotation, which is the seat's own facing because the seat is the parent.
                // After that only the position changes.
                transform().setLocalRotation(
                    rotateTowards(transform().localRotation(), Quat{}, kSeatTurn * engine().time().deltaTime()));
            }
            break;
        case PlayerCarStatus1::RollDoor:
            if (p >= 1) {
                model->setFloat(kCarStatus, 4);
                restart();
                if (sounds) sounds->playCloseDoor();
                playerCarStatus1 = PlayerCarStatus1::Sit;
            } else if (p > 0.5f) {
                turnDoor(door.get(), 0, 250);
            }
            break;
        case PlayerCarStatus1::Sit:
            driveFrom(car->object(), car->cameraView());
            // The sitting animation has to finish before an exit is accepted. A key tap made
            // earlier has lapsed by then, but a flag cleared by the button stays cleared and takes
            // effect as soon as p reaches 1.
            if (p >= 1 && exitRequested()) {
                // Needed when the key was used, as the flag is then still true, and onTriggerStay
                // would take it as a fresh request to get in.
                RFPSGameControl::driving = false;  // out, by key or by button
                tappedInFrame_ = 0;
                if (DrivingControls* pedals = DrivingControls::instance()) pedals->letGo();
                model->setFloat(kCarStatus, 5);
                restart();
                // Must come after driveFrom(), which has set the status to kPlayer earlier in this
                // same tick. The next tick is in another step, so this value is not overwritten.
                setStatus(VehicleStatus::kEngineOn);
                if (sounds) sounds->playOpenDoor();
                playerCarStatus1 = PlayerCarStatus1::OutCar;
            }
            break;
        case PlayerCarStatus1::OutCar:
            if (p >= 1) {
                model->setFloat(kCarStatus, 6);
                restart();
                playerCarStatus1 = PlayerCarStatus1::CloseDoor;
            } else if (p > 0.3f) {
                // The bands run in order: still up to 0.1, the door opening up to 0.3, then the
                // player moving back to the handle until the step ends.
                approach(*standAt);
            } else if (p > 0.1f) {
                turnDoor(door.get(), kDoorOpen, 250);
            }
            break;
        case PlayerCarStatus1::CloseDoor:
            walkAgain();
            if (p > 0.5f) {
                // Stops onTick from calling in again; with the step back at Idle, a flag left up
                // would start a new approach at once.
                gettingOnCar = false;
                unseat();
                if (sounds) sounds->playCloseDoor();
                playerCarStatus1 = PlayerCarStatus1::Idle;
            } else if (p > 0.2f) {
                turnDoor(car->door(), 0, 250);
                model->setBool(kDriveCar, false);
            }
            break;
    }
}

// --- The bike ----------------------------------------------------------------------------------

void RFPSDriverControl::GetinBike() {
    BikeRecord* bike = bikeComponents.get();
    Animator* model = m_Animator.get();
    SceneObject* seatAt = sitPoint.get();
    SceneObject* standAt = handleTrigger.get();
    if (!bike || !model || !seatAt || !standAt) {
        Log::warning(object().path(),
                     ": RFPSDriverControl lost its bike, seat, handle or animator; the sequence stops");
        gettingOnBike = false;
        return;
    }
    const float p = progress();
    switch (playerBikeStatus1) {
        case PlayerBikeStatus1::Idle:
            seat(*seatAt);
            ComponentsStatus(false);
            if (approach(*standAt)) {
                restart();
                model->setFloat(kBikeStatus, 1);
                model->setBool(kDriveBike, true);
                model->play(kBikeState);
                playerBikeStatus1 = PlayerBikeStatus1::GettingOn;
            }
            break;
        case PlayerBikeStatus1::GettingOn:
            bike->setDriving(false);
            if (p >= 1) {
                model->setFloat(kBikeStatus, 2);
                restart();
                playerBikeStatus1 = PlayerBikeStatus1::Sit;
            } else if (p > 0.4f) {
                // Only the position is moved to the seat. The rotation stays as approach() left
                // it, lined up with the handle.
                transform().setPosition(moveTowards(transform().position(), seatAt->transform().position(),
                                                    kApproachSpeed * engine().time().deltaTime()));
            }
            break;
        case PlayerBikeStatus1::Sit:
            driveFrom(bike->object(), bike->cameraView());
            if (p >= 1 && exitRequested()) {
                // As with the car, flag and tap are both cleared so that the handle trigger does
                // not seat the player again.
                RFPSGameControl::driving = false;  // out, by key or by button
                tappedInFrame_ = 0;
                if (DrivingControls* pedals = DrivingControls::instance()) pedals->letGo();
                model->setFloat(kBikeStatus, 3);
                restart();
                setStatus(VehicleStatus::kEngineOn);
                playerBikeStatus1 = PlayerBikeStatus1::GettingOff;
            }
            break;
        case PlayerBikeStatus1::GettingOff:
            walkAgain();
            // Ends before the animation does: between 0.4 and 0.8 the player moves to the handle,
            // and past 0.8 they are detached and walk on.
            if (p > 0.8f) {
                gettingOnBike = false;
                unseat();
                playerBikeStatus1 = PlayerBikeStatus1::Idle;
            } else if (p > 0.4f) {
                approach(*standAt);
                model->setBool(kDriveBike, false);
            }
            break;
    }
}

}  // namespace cb
