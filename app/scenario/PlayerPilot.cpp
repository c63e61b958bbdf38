/*
 * Plays the player's part for four scenario commands: walking to a target, punching a fighter,
 * driving to a target and shooting a character. Each command is a loop that judges the scene, sets
 * input for one frame and runs that frame, until it succeeds, fails or passes its real-time
 * deadline. Walking, fighting and driving share a path over the navigation mesh and a stall
 * detector, both kept in members, so those commands reset them before their loop. Vehicles are
 * gathered once per command, before the player is looked up, because the lookup refuses a player
 * who is driving. HeldInput releases the inputs on whichever return ends the command.
 */
#include "app/scenario/PlayerPilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/fps/FirstPersonWeapon.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/vehicle/DrivingControls.h"
#include "platform/kits/vehicle/VehicleController.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"

namespace cb::scenario {

namespace {

constexpr double kTimeEpsilon = 1e-9;  // absorbs the rounding of summed frame deltas

// Height is left out, so a target on the floor above or below can count as reached.
float groundDistance(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The signed angle from `forward` to the way to `to`, on the ground plane, in degrees: positive
// when the way lies to the right (a positive yaw turns that way).
float bearing(Vec3 from, Vec3 forward, Vec3 to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    // With x first, the angle is 0 along +z and grows toward +x, which is what makes right
    // positive.
    const float way = std::atan2(dx, dz);
    const float facing = std::atan2(forward.x, forward.z);
    // The difference can leave the half-turn range: a way at 170 and a facing of -170 give 340,
    // brought to -20, the short turn to the left.
    float angle = (way - facing) * kRadToDeg;
    while (angle > 180.0f) angle -= 360.0f;
    while (angle < -180.0f) angle += 360.0f;
    return angle;
}

// Empty for a null component, one without class info or an unknown field name, so callers can pass
// the result of a failed lookup straight in.
std::optional<ScalarValue> readField(const Component* component, std::string_view field) {
    if (!component || !component->classInfo()) return std::nullopt;
    const FieldInfo* info = component->classInfo()->field(field);
    return info ? info->getScalar(*component, -1) : std::nullopt;
}

// Empty as well when the field holds another type than int; callers choose the fallback with
// value_or.
std::optional<int> readInt(const Component* component, std::string_view field) {
    auto v = readField(component, field);
    if (const int* i = v ? std::get_if<int>(&*v) : nullptr) return *i;
    return std::nullopt;
}

// Lets go of what a command held, however it ends.
class HeldInput {
public:
    explicit HeldInput(Engine& engine) : engine_(engine) {}
    // Both pointers may be null here: driving never hands over a walker, and the on-foot commands
    // never set the controls.
    ~HeldInput() {
        if (FirstPersonWalker* w = walker_.get()) {
            w->setMoveInput(0.0f, 0.0f);
            w->setTurnInput(0.0f);
        }
        if (punchHeld_) engine_.input().setKey(PlayerPunch::kPunchKey, false);
        // hold() skips keys that are not down through this object, so a key pressed by something
        // else stays as it is.
        for (KeyCode k : kHeldKeys) hold(k, false);
        if (DrivingControls* d = controls_.get()) {
            d->vehicleAccelForward(0.0f);
            d->vehicleAccelBack(0.0f);
            d->vehicleSteer(0.0f);
        }
    }
    // A copy would let go of the same inputs when it died, while the first was still holding them.
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    void walker(FirstPersonWalker& w) { walker_ = &w; }
    // Presses the punch key, or lets it up when it was down, so that every press is a new one.
    void punch(bool press) {
        // Asked to press on four frames running, this gives down, up, down, up. Without the forced
        // release the key would stay down and count as a single press.
        if (punchHeld_) press = false;
        engine_.input().setKey(PlayerPunch::kPunchKey, press);
        punchHeld_ = press;
    }

    // Holds a key down or lets it up; only keys held here are let up at the end.
    void hold(KeyCode key, bool down) {
        // A key outside kHeldKeys is ignored. The input is touched only when the state changes, so
        // calling this each frame is fine.
        for (std::size_t i = 0; i < kHeldKeys.size(); ++i) {
            if (kHeldKeys[i] != key || held_[i] == down) continue;
            engine_.input().setKey(key, down);
            held_[i] = down;
        }
    }
    // The vehicle's inputs, by the keys or the on-screen controls, as the controls take them.
    void drive(DrivingControls& controls, float forward, float back, float steer) {
        // Keys are on or off, so the analogue values are cut at thresholds: a steer of -0.4 holds
        // A, one of 0.1 holds neither A nor D.
        if (controls.controlMode() == DrivingControls::kKeyboard) {
            hold(KeyCode::W, forward > 0.5f);
            hold(KeyCode::S, back > 0.5f);
            hold(KeyCode::A, steer < -kKeySteer);
            hold(KeyCode::D, steer > kKeySteer);
            return;
        }
        // Remembered so that the destructor can zero these three inputs; in keyboard mode the keys
        // are let up instead.
        controls_ = &controls;
        controls.vehicleAccelForward(forward);
        controls.vehicleAccelBack(back);
        controls.vehicleSteer(steer);
    }

private:
    // Below this much steering the keys steer not at all, so that the car runs straight.
    static constexpr float kKeySteer = 0.15f;
    static constexpr std::array<KeyCode, 6> kHeldKeys{KeyCode::W, KeyCode::S,  KeyCode::A,
                                                      KeyCode::D, KeyCode::Up, KeyCode::Down};
    Engine& engine_;
    Ref<FirstPersonWalker> walker_;
    Ref<DrivingControls> controls_;
    bool punchHeld_ = false;
    // Parallel to kHeldKeys: held_[i] tells whether kHeldKeys[i] is down because of this object.
    std::array<bool, kHeldKeys.size()> held_{};
};

// `to` turned about `from` on the ground plane by `degrees`, positive to the right.
Vec3 turnedAbout(Vec3 from, Vec3 to, float degrees) {
    const float a = degrees * kDegToRad;
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    // From the origin, a point 10 m along +z turned by 90 lands 10 m along +x. The height of `to`
    // is kept.
    return {from.x + dx * std::cos(a) + dz * std::sin(a), to.y, from.z - dx * std::sin(a) + dz * std::cos(a)};
}

// Climbs the parent chain from `o`; a null `o` gives false.
bool isSelfOrBelow(const SceneObject* o, const SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

}  // namespace

// Falls back to the first solid part when none is in plain sight, so the caller still has
// something to turn to and must test the line of fire itself.
Vec3 PlayerPilot::aimPoint(Vec3 eye, SceneObject& target) {
    // The middle of one of its solid parts, the first in plain sight: a body half in the ground or
    // behind a low wall still shows its chest or head.
    parts_.clear();
    target.getComponentsInChildren<Collider>(parts_);
    const Collider* first = nullptr;
    PhysicsSystem& physics = PhysicsSystem::of(engine_);
    for (const Collider* part : parts_) {
        // Disabled colliders and triggers are no solid parts, neither to aim at nor as the
        // fallback.
        if (!part->enabled() || part->trigger()) continue;
        if (!first) first = part;
        const Vec3 centre = part->boundsCentre();
        const Vec3 way = centre - eye;
        const float length = way.length();
        // The eye is practically at the centre: there is no direction to cast along, and dividing
        // by the length would blow up.
        if (length < 1e-3f) return centre;
        const std::optional<RaycastHit> hit = physics.raycast(eye, way / length, length + 0.5f);
        // A hit on another part of the target counts too: an arm in front of the chest does not
        // hide it.
        if (hit && hit->collider && isSelfOrBelow(&hit->collider->object(), target)) return centre;
    }
    // A target with no solid collider is aimed at one metre above its origin.
    return first ? first->boundsCentre() : target.transform().position() + Vec3{0.0f, 1.0f, 0.0f};
}

// Turns a point to go to into stick values for one frame. `slowDown` shortens the last step, so it
// is set for the end of a way and not for its corners.
PlayerPilot::Steer PlayerPilot::steerToward(Vec3 from, Vec3 forward, Vec3 to, bool slowDown, float walkSpeed,
                                            float turnSpeed, float dt) {
    Steer s;
    const float away = groundDistance(from, to);
    // Already there, or no game time passes this frame. The test on dt also keeps the division by
    // walkSpeed * dt below from being one by zero.
    if (away < 1e-4f || dt <= 0.0f) return s;
    const float angle = bearing(from, forward, to);
    const float turnStep = turnSpeed * dt;
    // The share of a full frame's turn that is needed: at 180 degrees a second and 0.02 s a frame
    // turns 3.6 degrees, so 90 degrees to go gives 1 and 1.8 gives 0.5.
    s.turn = turnStep > 0.0f ? std::clamp(angle / turnStep, -1.0f, 1.0f) : 0.0f;
    // The walker turns before it steps, so the stick points where the way will lie after the turn.
    const float after = (angle - s.turn * turnStep) * kDegToRad;
    float push = 1.0f;
    // A full step may be longer than what is left: at 4 m/s and 0.02 s it is 0.08 m, so 0.04 m to
    // go gives half a push instead of overshooting.
    if (slowDown && walkSpeed > 0.0f) push = std::min(1.0f, away / (walkSpeed * dt));
    // The walker heads for the point while still turning: with 90 degrees still to go after the
    // turn it strafes fully and walks not at all, and beyond 90 it steps backward.
    s.strafe = std::sin(after) * push;
    s.walk = std::cos(after) * push;
    return s;
}

// Game seconds in one frame: 0.02 at time scale 0.5 gives 0.01. At scale 0 the result is 0 and the
// steering comes out as no input.
float PlayerPilot::gameDelta() const {
    return static_cast<float>(engine_.settings().frameDelta) * engine_.time().timeScale();
}

std::string PlayerPilot::pausedNote() const {
    return engine_.time().timeScale() <= 0.0f ? " (the game is paused: time scale 0)" : "";
}

// Returns null with the reason in `why`. The walker found is kept between frames, and the scene is
// searched again only when it is gone, inactive or no longer tagged.
FirstPersonWalker* PlayerPilot::findWalker(std::string& why) {
    auto isPlayer = [](const SceneObject& o) {
        return !o.destroyPending() && o.activeInHierarchy() && o.compareTag("Player");
    };
    FirstPersonWalker* walker = walker_.get();
    if (!walker || walker->destroyPending() || !isPlayer(walker->object())) {
        walker = nullptr;
        // The first match wins; the early return merely skips the rest, as the iteration itself
        // runs on.
        engine_.scene().forEachObject([&](SceneObject& o) {
            if (walker || !isPlayer(o)) return;
            if (FirstPersonWalker* w = o.getComponent<FirstPersonWalker>(); w && !w->destroyPending()) walker = w;
        });
        walker_ = walker;
    }
    // Tested before the missing walker, so that a driving player is reported as driving even when
    // the search found no walker. It relies on findVehicles() having filled the list.
    if (const SceneObject* driven = drivenVehicle()) {
        why = "the player is driving (" + driven->path() + ")";
        return nullptr;
    }
    if (!walker) {
        why = "no active object tagged \"Player\" with a FirstPersonWalker";
        return nullptr;
    }
    if (!walker->enabled()) {
        why = walker->object().path() + ", its FirstPersonWalker disabled";
        return nullptr;
    }
    return walker;
}

// Gives the next point to steer for, whether it is the last, and a problem that ends the command.
// `reached` is how near a corner must be to count as passed; `within` is how near the goal the
// path must end.
PlayerPilot::Leg PlayerPilot::nextLeg(Vec3 from, Vec3 goal, float within, float reached, bool onFoot,
                                      const std::string& what, const std::string& targetText) {
    NavigationSystem* nav = engine_.service<NavigationSystem>();
    NavMesh* mesh = nav && nav->ensureMesh() ? nav->mesh() : nullptr;
    // Without a navigation mesh the way is the straight line to the goal.
    if (!mesh) return {goal, true, {}};
    const double now = engine_.time().realTime();
    // The path is kept between frames and planned anew when there is none, when it has aged, or
    // when the goal has moved too far from where it was planned to.
    const bool due = !planned_ || now >= plannedAt_ + kReplanSeconds - kTimeEpsilon ||
                     groundDistance(goal, plannedGoal_) > kReplanMoved;
    if (due) {
        const NavPathStatus status = mesh->findPath(from, goal, path_);
        planned_ = true;
        plannedAt_ = now;
        plannedGoal_ = goal;
        if (status == NavPathStatus::Invalid) {
            // No path on foot is a failure only when the goal itself is off the mesh; a vehicle is
            // allowed to head for such a goal.
            if (onFoot && !mesh->snapToMesh(goal))
                return {
                    goal, true,
                    Outcome::fail(targetText + " at " + vecText(goal) + ", off the navigation mesh").orExpect(what)};
            // The player itself stands off the mesh (a door swung into it, say), or a vehicle
            // leaves it: straight on until it is back.
            planned_ = false;
            // With planned_ cleared, the next frame asks for a path again instead of waiting out
            // the replan interval.
            return {goal, true, {}};
        }
        if (status == NavPathStatus::Partial && !path_.corners().empty()) {
            const Vec3 end = path_.corners().back();
            const float shortBy = groundDistance(end, goal);
            // A partial path is good enough when it ends near the goal: with `within` at 2 m,
            // ending 1.5 m short goes on and 3 m short fails.
            if (shortBy > within)
                return {goal, true,
                        Outcome::fail("no way to " + targetText +
                                      " over the navigation mesh: the nearest reachable point " + vecText(end) +
                                      " is " + num(shortBy) + " m from it")
                            .orExpect(what)};
        }
    }
    const auto corners = path_.corners();
    for (std::size_t i = 1; i < corners.size(); ++i) {
        if (groundDistance(from, corners[i]) <= reached) continue;
        const bool last = i + 1 == corners.size();
        // The last corner of a complete path is replaced by the goal itself, which may have moved
        // a little since planning; a partial path must stop at its own end.
        return {last && path_.status() == NavPathStatus::Complete ? goal : corners[i], last, {}};
    }
    // All corners are close by: finish at the goal, or at the last corner the mesh allows.
    return {path_.status() == NavPathStatus::Partial && !corners.empty() ? corners.back() : goal, true, {}};
}

// Each command calls this once before its loop. drivenVehicle() then reads the status of these
// vehicles every frame, without searching the scene.
void PlayerPilot::findVehicles() {
    found_.clear();
    engine_.scene().findAll<VehicleStatus>(found_, false);
    vehicles_.assign(found_.begin(), found_.end());
}

// The first live, active vehicle with the player's status; null means the player is on foot.
SceneObject* PlayerPilot::drivenVehicle() const {
    for (const Ref<VehicleStatus>& ref : vehicles_) {
        const VehicleStatus* v = ref.get();
        if (!v || v->destroyPending() || v->vehicleStatus() != VehicleStatus::kPlayer) continue;
        SceneObject& o = v->object();
        if (!o.destroyPending() && o.activeInHierarchy()) return &o;
    }
    return nullptr;
}

// Forgets the path and stalls of an earlier command, which would otherwise steer the first frames
// of this one.
void PlayerPilot::startOnFoot() {
    planned_ = false;
    progressKnown_ = false;
    stalls_ = 0;
    // Ending the swerve now means no swerve is running.
    swerveUntil_ = engine_.time().time();
}

// Watches for headway and returns `next`, or that point turned aside for a while when the walker
// is stuck. Call it once for each frame of walking, as it keeps its own timing.
Vec3 PlayerPilot::unblocked(Vec3 from, Vec3 next, float walkSpeed) {
    const double now = engine_.time().time();
    // Read before swerveUntil_ is extended below: a stall during a swerve means that this side is
    // blocked too.
    const bool swerving = now < swerveUntil_;
    // Headway is a quarter of what full speed would cover in the stall time: at 4 m/s, a stall
    // time of 1 s would ask for more than 1 m.
    if (!progressKnown_ || groundDistance(from, progressAt_) > 0.25f * walkSpeed * static_cast<float>(kStallSeconds)) {
        // Real headway clears the count; a first sample only sets the point to measure from.
        if (progressKnown_) stalls_ = 0;
        progressKnown_ = true;
        progressAt_ = from;
        progressTime_ = now;
    } else if (now - progressTime_ >= kStallSeconds - kTimeEpsilon) {
        // Stuck against something the path goes through: edge along it, round the other side
        // only when this side is blocked as well.
        if (swerving) swerveSide_ = -swerveSide_;
        swerveUntil_ = now + kSwerveSeconds;
        // The clock starts again, so the new direction gets a full stall time before it is judged.
        progressTime_ = now;
        ++stalls_;
    }
    if (now >= swerveUntil_) return next;
    // Both sides tried and still no headway: further round each time, up to turning back.
    const float wider = kSwerveWiden * static_cast<float>(std::max(0, stalls_ - 1) / 2);
    // The halving is in whole numbers: stalls 1 and 2 add nothing, 3 and 4 add one kSwerveWiden, 5
    // and 6 add two, so that both sides can be tried at each width, up to kSwerveWidest.
    return turnedAbout(from, next, swerveSide_ * std::min(kSwerveDegrees + wider, kSwerveWidest));
}

// The vehicle's counterpart of unblocked(): back off first, then pass on one side. It may change
// `next`, so the caller must take its steering angle after this call.
PlayerPilot::Unjam PlayerPilot::unjammed(Vec3 from, Vec3& next, float bearingToNext) {
    const double now = engine_.time().time();
    // While backing off, headway is not measured and no new jam is declared.
    if (now < reverseUntil_) return Unjam::Reverse;
    if (!progressKnown_ || groundDistance(from, progressAt_) > kVehicleStallMetres) {
        progressKnown_ = true;
        progressAt_ = from;
        progressTime_ = now;
    } else if (now - progressTime_ >= kVehicleStallSeconds - kTimeEpsilon) {
        // Jammed: round the side the way bends to, or the other side when that one jammed too.
        detourSide_ = now < detourUntil_ ? -detourSide_ : (bearingToNext < 0.0f ? -1.0f : 1.0f);
        reverseUntil_ = now + kVehicleReverseSeconds;
        // The detour is counted from the end of the reversing. If the two lasted 2 s and 3 s, a
        // jam at 10 would reverse until 12 and detour until 15, and a jam at 14 would switch
        // sides.
        detourUntil_ = reverseUntil_ + kVehicleDetourSeconds;
        progressKnown_ = false;  // measured afresh once it has backed off
        return Unjam::Reverse;
    }
    if (now < detourUntil_) next = turnedAbout(from, next, detourSide_ * kVehicleDetourDegrees);
    return Unjam::Drive;
}

Outcome PlayerPilot::walkTo(const WalkTo& c) {
    const std::string what = "the player within " + num(c.within) + " m of " + c.target.text;
    const double deadline = engine_.time().realTime() + c.timeout;
    const float within = static_cast<float>(c.within);
    startOnFoot();
    HeldInput held(engine_);
    findVehicles();
    for (;;) {
        std::string why;
        FirstPersonWalker* walker = findWalker(why);
        if (!walker) return Outcome::fail(why).orExpect(what);
        held.walker(*walker);
        // Resolved again each frame, so a moving target is followed and one that can no longer be
        // resolved ends the command.
        Found f = refs_.resolve(c.target);
        if (!f.good()) return f.problem.orExpect(what);
        const Vec3 goal = objectOf(f.object)->transform().position();
        const Transform& t = walker->transform();
        const float away = groundDistance(t.position(), goal);
        // Judged before the deadline, so arriving on the very last frame still counts.
        if (away <= within) return Outcome::ok();
        if (engine_.time().realTime() >= deadline - kTimeEpsilon)
            return Outcome::fail(num(away) + " m away, at " + vecText(t.position()) + pausedNote())
                .orExpect(what + " within " + num(c.timeout) + " s");
        Leg leg = nextLeg(t.position(), goal, within, kCornerReached, true, what, c.target.text);
        if (!leg.problem.good()) return leg.problem;
        const Vec3 next = unblocked(t.position(), leg.next, walker->walkSpeed());
        // leg.last asks for the shortened step only at the end of the way; corners before it are
        // taken at full push.
        const Steer s = steerToward(t.position(), t.forward(), next, leg.last, walker->walkSpeed(), walker->turnSpeed(),
                                    gameDelta());
        walker->setMoveInput(s.strafe, s.walk);
        walker->setTurnInput(s.turn);
        engine_.runFrame();
    }
}

// Chases the fighter until it is within the punch's reach, then stands and punches. Death is read
// at the top of each pass, before the deadline, so a last-moment knockout counts.
Outcome PlayerPilot::fight(const Fight& c) {
    const std::string what = c.target.text + " dead";
    const double deadline = engine_.time().realTime() + c.timeout;
    startOnFoot();
    HeldInput held(engine_);
    findVehicles();
    for (;;) {
        std::string why;
        FirstPersonWalker* walker = findWalker(why);
        if (!walker) return Outcome::fail(why).orExpect(what);
        held.walker(*walker);
        PlayerPunch* punch = walker->getComponent<PlayerPunch>();
        if (!punch)
            return Outcome::unusable("the player's punch (a PlayerPunch on " + walker->object().path() + ")", "none");
        Found f = refs_.resolve(c.target);
        if (!f.good()) return f.problem.orExpect(what);
        SceneObject& fighter = *objectOf(f.object);
        Component* health = fighter.getComponent("HealthManager_AA");
        if (!health) return Outcome::unusable("a fighter with a HealthManager_AA at " + c.target.text, fighter.path());
        // The health manager stops the fighter when it dies; one without a fighter is dead once
        // its hit points are gone.
        if (Component* brain = fighter.getComponent("FightingPed_AA")) {
            auto dead = readField(brain, "dead");
            // A `dead` field that is missing or no bool counts as still alive.
            if (dead && std::holds_alternative<bool>(*dead) && std::get<bool>(*dead)) return Outcome::ok();
        } else if (readInt(health, "hp").value_or(1) <= 0) {
            // Hit points that cannot be read default to 1, so that an unreadable field is not
            // taken for a death.
            return Outcome::ok();
        }

        const Transform& t = walker->transform();
        const Vec3 goal = fighter.transform().position();
        const float away = groundDistance(t.position(), goal);
        if (engine_.time().realTime() >= deadline - kTimeEpsilon) {
            std::string got = "hp " + std::to_string(readInt(health, "hp").value_or(0)) + " of " +
                              std::to_string(readInt(health, "HP").value_or(0)) + ", " + num(away) + " m away";
            if (!fighter.activeInHierarchy()) got += ", inactive";
            return Outcome::fail(got + pausedNote()).orExpect(what + " within " + num(c.timeout) + " s");
        }
        const float reach = punch->reachAhead();
        const float dt = gameDelta();
        bool press = false;
        if (away > reach) {
            Leg leg = nextLeg(t.position(), goal, reach, kCornerReached, true, what, c.target.text);
            if (!leg.problem.good()) return leg.problem;
            const Vec3 next = unblocked(t.position(), leg.next, walker->walkSpeed());
            const Steer s =
                steerToward(t.position(), t.forward(), next, leg.last, walker->walkSpeed(), walker->turnSpeed(), dt);
            walker->setMoveInput(s.strafe, s.walk);
            walker->setTurnInput(s.turn);
        } else {
            // In reach: stand, face the fighter and punch whenever the fist is back.
            progressKnown_ = false;
            // Only the turn is used, as the walker stands. Progress was forgotten just above,
            // because standing in reach would look like a stall once the chase goes on.
            const Steer s =
                steerToward(t.position(), t.forward(), goal, true, walker->walkSpeed(), walker->turnSpeed(), dt);
            walker->setMoveInput(0.0f, 0.0f);
            walker->setTurnInput(s.turn);
            // The fighter must lie within kPunchCone degrees to either side, so no punch is thrown
            // while still turning.
            press = std::fabs(bearing(t.position(), t.forward(), goal)) <= kPunchCone && punch->ready() &&
                    fighter.activeInHierarchy();
        }
        // Called on walking frames too, with false, so that a key pressed in reach comes up when
        // the chase resumes.
        held.punch(press);
        engine_.runFrame();
    }
}

// Drives in two phases: steer toward the target until it is in range, then brake to a stop. It
// needs the player in a vehicle already; on foot it fails.
Outcome PlayerPilot::driveTo(const DriveTo& c) {
    const std::string what = "the player's vehicle within " + num(c.within) + " m of " + c.target.text;
    const double deadline = engine_.time().realTime() + c.timeout;
    const float within = static_cast<float>(c.within);
    planned_ = false;
    progressKnown_ = false;
    // Both ends set to now: neither reversing nor a detour is under way.
    reverseUntil_ = detourUntil_ = engine_.time().time();
    HeldInput held(engine_);
    findVehicles();
    // Stays true once set: rolling past the target while braking does not undo the arrival.
    bool arrived = false;
    for (;;) {
        SceneObject* vehicle = drivenVehicle();
        if (!vehicle) return Outcome::fail("the player on foot").orExpect(what);
        auto* car = vehicle->getComponent<VehicleController>();
        if (!car) return Outcome::unusable("a car or bike controller on " + vehicle->path(), "none");
        DrivingControls* controls = DrivingControls::instance();
        if (!controls) return Outcome::unusable("the driving controls (a DrivingControls in the scene)", "none");
        const Transform& t = vehicle->transform();
        const float speed = car->forwardSpeed();
        // Before arrival, running out of time is a failure; after it, time only cuts the braking
        // short and the result is still ok.
        const bool outOfTime = engine_.time().realTime() >= deadline - kTimeEpsilon;
        if (arrived) {
            // There: brake to a stop, then let go.
            if (std::fabs(speed) < 0.3f || outOfTime) return Outcome::ok();
            // Braking is the input against the motion: back when rolling forward, forward when
            // rolling back.
            held.drive(*controls, speed < 0 ? 1.0f : 0.0f, speed > 0 ? 1.0f : 0.0f, 0.0f);
            engine_.runFrame();
            continue;
        }
        Found f = refs_.resolve(c.target);
        if (!f.good()) return f.problem.orExpect(what);
        const Vec3 goal = objectOf(f.object)->transform().position();
        const float away = groundDistance(t.position(), goal);
        if (away <= within) {
            arrived = true;
            // No frame runs here; the next pass starts braking at once.
            continue;
        }
        if (outOfTime)
            return Outcome::fail(num(away) + " m away, at " + vecText(t.position()) + ", at " + num(speed) + " m/s" +
                                 pausedNote())
                .orExpect(what + " within " + num(c.timeout) + " s");
        // Passing false for onFoot lets the vehicle make for a target off the mesh in a straight
        // line.
        Leg leg = nextLeg(t.position(), goal, within, kVehicleCornerReached, false, what, c.target.text);
        if (!leg.problem.good()) return leg.problem;
        Vec3 next = leg.next;
        if (unjammed(t.position(), next, bearing(t.position(), t.forward(), leg.next)) == Unjam::Reverse) {
            // Back off, the nose swinging toward the side it will pass on.
            held.drive(*controls, 0.0f, 1.0f, -detourSide_);
            engine_.runFrame();
            continue;
        }
        // Measured to `next`, which a detour may have turned away from the path's own point.
        const float angle = bearing(t.position(), t.forward(), next);
        // Full lock from 25 degrees on; 10 degrees give 0.4. With the keys, 3 degrees give 0.12,
        // too little to press one.
        const float steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
        // As fast as it can still come down to a walking pace where the target is in reach (or
        // slow for the bend), never past cruising.
        const float top = std::min(kVehicleCruise, car->maxSpeed() / 3.6f);
        const float left = std::max(away - within, 0.0f);
        // The speed that can be braked off over the distance left, v = sqrt(2 * a * d): with
        // braking of 4 and 8 m left, 8 m/s. The 1 m/s on top keeps the car creeping in when the
        // root nears zero.
        float wanted = std::min(top, std::sqrt(2.0f * kVehicleBraking * left) + 1.0f);
        if (std::fabs(angle) > 45.0f) wanted = std::min(wanted, kVehicleBend);
        // Between 0.3 below and 1 above the wanted speed neither pedal is used, so the car does
        // not flick between them: for 9 m/s it accelerates below 8.7 and brakes above 10.
        const float forward = speed < wanted - 0.3f ? 1.0f : 0.0f;
        const float back = speed > wanted + 1.0f && speed > 0.5f ? 1.0f : 0.0f;
        held.drive(*controls, forward, back, steer);
        engine_.runFrame();
    }
}

// Shoots from where the player stands: it turns and pitches the view onto the target but never
// walks, so a target out of range or behind cover runs into the deadline.
Outcome PlayerPilot::shoot(const Shoot& c) {
    const std::string what = c.target.text + " dead";
    const double deadline = engine_.time().realTime() + c.timeout;
    HeldInput held(engine_);
    findVehicles();
    for (;;) {
        std::string why;
        FirstPersonWalker* walker = findWalker(why);
        if (!walker) return Outcome::fail(why).orExpect(what);
        held.walker(*walker);
        FirstPersonPlayer* player = walker->getComponent<FirstPersonPlayer>();
        if (!player)
            return Outcome::unusable("the player's weapons (a FirstPersonPlayer on " + walker->object().path() + ")",
                                     "none");
        if (player->dead()) return Outcome::fail("the player dead").orExpect(what);
        FirstPersonWeapon* weapon = player->currentWeapon();
        if (!weapon || !weapon->carried()) return Outcome::fail("no weapon in the player's hands").orExpect(what);
        Camera* camera = player->viewCamera();
        if (!camera) return Outcome::unusable("the player's view camera", "none");
        Found f = refs_.resolve(c.target);
        if (!f.good()) return f.problem.orExpect(what);
        SceneObject& target = *objectOf(f.object);
        std::string health;
        // NpcDamage is asked first; the component looked up by name is used only without it.
        if (const NpcDamage* npc = target.getComponent<NpcDamage>()) {
            if (npc->dead()) return Outcome::ok();
            health = "hit points " + num(npc->hitPoints());
        } else if (Component* character = target.getComponent("AICharacterDamage")) {
            auto hp = readField(character, "hitPoints");
            const float left = hp && std::holds_alternative<float>(*hp) ? std::get<float>(*hp) : 0.0f;
            if (left <= 0.0f) return Outcome::ok();
            health = "hit points " + num(left);
        } else {
            return Outcome::unusable("an AI character (NpcDamage or AICharacterDamage) at " + c.target.text,
                                     target.path());
        }

        const Transform& view = camera->transform();
        const Vec3 eye = view.position();
        const Vec3 look = view.forward().normalized();
        const Vec3 aim = aimPoint(eye, target);
        const float dt = gameDelta();
        // Turn by the walker, pitch by the look keys, as a thumb on the screen would.
        const float yaw = bearing(eye, look, aim);
        const float turnStep = walker->turnSpeed() * dt;
        walker->setMoveInput(0.0f, 0.0f);
        // The same share of a frame's turn as in steerToward(), but measured from the camera's
        // look and not the walker's facing.
        walker->setTurnInput(turnStep > 0.0f ? std::clamp(yaw / turnStep, -1.0f, 1.0f) : 0.0f);
        const float flat = groundDistance(eye, aim);
        // An eye 1 m above the aim point and 10 m away must look about 5.7 degrees down.
        const float wantPitch = std::atan2(eye.y - aim.y, flat) * kRadToDeg;  // down is positive
        // Rounding may push the component just past 1, where asin has no value, hence the clamp.
        const float pitch = std::asin(std::clamp(-look.y, -1.0f, 1.0f)) * kRadToDeg;
        // Keys pitch by whole frames, so a miss smaller than about half a step is left alone. At
        // 100 degrees a second and 0.02 s a step is 2 degrees and the band 1.2; a tighter one
        // would rock up and down.
        const float band = std::max(0.5f, 0.6f * walker->lookSpeed() * dt);
        held.hold(KeyCode::Down, wantPitch - pitch > band);
        held.hold(KeyCode::Up, wantPitch - pitch < -band);

        // Fire when the weapon's ray would meet the target first.
        const std::optional<RaycastHit> hit = PhysicsSystem::of(engine_).raycast(eye, look, weapon->range());
        // Cast along the present look, not toward the aim point: a wall or another character met
        // first holds the fire.
        const bool inLine = hit && hit->collider && isSelfOrBelow(&hit->collider->object(), target);
        if (engine_.time().realTime() >= deadline - kTimeEpsilon)
            return Outcome::fail(health + ", " + num(distance(eye, aim)) + " m away" +
                                 (inLine ? std::string() : std::string(", not in the line of fire")) + pausedNote())
                .orExpect(what + " within " + num(c.timeout) + " s");
        // The shot is asked for before the frame runs; the next pass reads what it did to the
        // target's health.
        if (inLine) player->fire();
        engine_.runFrame();
    }
}

}  // namespace cb::scenario
