#include "app/scenario/PlayerPilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"

namespace cb::scenario {

namespace {

constexpr double kTimeEpsilon = 1e-9;  // absorbs the rounding of summed frame deltas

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
    const float way = std::atan2(dx, dz);
    const float facing = std::atan2(forward.x, forward.z);
    float angle = (way - facing) * kRadToDeg;
    while (angle > 180.0f) angle -= 360.0f;
    while (angle < -180.0f) angle += 360.0f;
    return angle;
}

Component* componentNamed(const SceneObject& object, std::string_view className) {
    for (const auto& component : object.components())
        if (!component->destroyPending() && component->className() == className) return component.get();
    return nullptr;
}

std::optional<ScalarValue> readField(const Component* component, std::string_view field) {
    if (!component || !component->classInfo()) return std::nullopt;
    const FieldInfo* info = component->classInfo()->field(field);
    return info ? info->getScalar(*component, -1) : std::nullopt;
}

std::optional<int> readInt(const Component* component, std::string_view field) {
    auto v = readField(component, field);
    if (const int* i = v ? std::get_if<int>(&*v) : nullptr) return *i;
    return std::nullopt;
}

// Lets go of what a command held, however it ends.
class HeldInput {
public:
    explicit HeldInput(Engine& engine) : engine_(engine) {}
    ~HeldInput() {
        if (FirstPersonWalker* w = walker_.get()) {
            w->setMoveInput(0.0f, 0.0f);
            w->setTurnInput(0.0f);
        }
        if (punchHeld_) engine_.input().setKey(PlayerPunch::kPunchKey, false);
    }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    void walker(FirstPersonWalker& w) { walker_ = &w; }
    // Presses the punch key, or lets it up when it was down, so that every press is a new one.
    void punch(bool press) {
        if (punchHeld_) press = false;
        engine_.input().setKey(PlayerPunch::kPunchKey, press);
        punchHeld_ = press;
    }

private:
    Engine& engine_;
    Ref<FirstPersonWalker> walker_;
    bool punchHeld_ = false;
};

}  // namespace

PlayerPilot::Steer PlayerPilot::steerToward(Vec3 from, Vec3 forward, Vec3 to, bool slowDown, float walkSpeed,
                                            float turnSpeed, float dt) {
    Steer s;
    const float away = groundDistance(from, to);
    if (away < 1e-4f || dt <= 0.0f) return s;
    const float angle = bearing(from, forward, to);
    const float turnStep = turnSpeed * dt;
    s.turn = turnStep > 0.0f ? std::clamp(angle / turnStep, -1.0f, 1.0f) : 0.0f;
    // The walker turns before it steps, so the stick points where the way will lie after the turn.
    const float after = (angle - s.turn * turnStep) * kDegToRad;
    float push = 1.0f;
    if (slowDown && walkSpeed > 0.0f) push = std::min(1.0f, away / (walkSpeed * dt));
    s.strafe = std::sin(after) * push;
    s.walk = std::cos(after) * push;
    return s;
}

float PlayerPilot::gameDelta() const {
    return static_cast<float>(engine_.settings().frameDelta) * engine_.time().timeScale();
}

std::string PlayerPilot::pausedNote() const {
    return engine_.time().timeScale() <= 0.0f ? " (the game is paused: time scale 0)" : "";
}

FirstPersonWalker* PlayerPilot::findWalker(std::string& why) {
    FirstPersonWalker* walker = nullptr;
    const SceneObject* driven = nullptr;
    engine_.scene().forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || !o.activeInHierarchy()) return;
        if (!walker && o.compareTag("Player"))
            if (FirstPersonWalker* w = o.getComponent<FirstPersonWalker>(); w && !w->destroyPending()) walker = w;
        if (!driven)
            if (const VehicleStatus* v = o.getComponent<VehicleStatus>();
                v && v->vehicleStatus() == VehicleStatus::kPlayer)
                driven = &o;
    });
    if (driven) {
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

PlayerPilot::Leg PlayerPilot::nextLeg(Vec3 from, Vec3 goal, float within, const std::string& what,
                                      const std::string& targetText) {
    NavigationSystem* nav = engine_.service<NavigationSystem>();
    NavMesh* mesh = nav && nav->ensureMesh() ? nav->mesh() : nullptr;
    if (!mesh) return {goal, true, {}};
    const double now = engine_.time().realTime();
    const bool due = !planned_ || now >= plannedAt_ + kReplanSeconds - kTimeEpsilon ||
                     groundDistance(goal, plannedGoal_) > kReplanMoved;
    if (due) {
        const NavPathStatus status = mesh->findPath(from, goal, path_);
        planned_ = true;
        plannedAt_ = now;
        plannedGoal_ = goal;
        if (status == NavPathStatus::Invalid) {
            if (!mesh->snapToMesh(goal))
                return {
                    goal, true,
                    Outcome::fail(targetText + " at " + vecText(goal) + ", off the navigation mesh").orExpect(what)};
            // The player itself stands off the mesh (a door swung into it, say): straight on
            // until it is back.
            planned_ = false;
            return {goal, true, {}};
        }
        if (status == NavPathStatus::Partial && !path_.corners().empty()) {
            const Vec3 end = path_.corners().back();
            const float shortBy = groundDistance(end, goal);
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
        if (groundDistance(from, corners[i]) <= kCornerReached) continue;
        const bool last = i + 1 == corners.size();
        return {last && path_.status() == NavPathStatus::Complete ? goal : corners[i], last, {}};
    }
    return {path_.status() == NavPathStatus::Partial && !corners.empty() ? corners.back() : goal, true, {}};
}

Outcome PlayerPilot::walkTo(const WalkTo& c) {
    const std::string what = "the player within " + num(c.within) + " m of " + c.target.text;
    const double deadline = engine_.time().realTime() + c.timeout;
    const float within = static_cast<float>(c.within);
    planned_ = false;
    HeldInput held(engine_);
    for (;;) {
        std::string why;
        FirstPersonWalker* walker = findWalker(why);
        if (!walker) return Outcome::fail(why).orExpect(what);
        held.walker(*walker);
        Found f = refs_.resolve(c.target);
        if (!f.good()) return f.problem.orExpect(what);
        const Vec3 goal = objectOf(f.object)->transform().position();
        const Transform& t = walker->transform();
        const float away = groundDistance(t.position(), goal);
        if (away <= within) return Outcome::ok();
        if (engine_.time().realTime() >= deadline - kTimeEpsilon)
            return Outcome::fail(num(away) + " m away, at " + vecText(t.position()) + pausedNote())
                .orExpect(what + " within " + num(c.timeout) + " s");
        Leg leg = nextLeg(t.position(), goal, within, what, c.target.text);
        if (!leg.problem.good()) return leg.problem;
        const Steer s = steerToward(t.position(), t.forward(), leg.next, leg.last, walker->walkSpeed(),
                                    walker->turnSpeed(), gameDelta());
        walker->setMoveInput(s.strafe, s.walk);
        walker->setTurnInput(s.turn);
        engine_.runFrame();
    }
}

Outcome PlayerPilot::fight(const Fight& c) {
    const std::string what = c.target.text + " dead";
    const double deadline = engine_.time().realTime() + c.timeout;
    planned_ = false;
    HeldInput held(engine_);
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
        Component* health = componentNamed(fighter, "HealthManager_AA");
        if (!health) return Outcome::unusable("a fighter with a HealthManager_AA at " + c.target.text, fighter.path());
        // The health manager stops the fighter when it dies; one without a fighter is dead once
        // its hit points are gone.
        if (Component* brain = componentNamed(fighter, "FightingPed_AA")) {
            auto dead = readField(brain, "dead");
            if (dead && std::holds_alternative<bool>(*dead) && std::get<bool>(*dead)) return Outcome::ok();
        } else if (readInt(health, "hp").value_or(1) <= 0) {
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
            Leg leg = nextLeg(t.position(), goal, reach, what, c.target.text);
            if (!leg.problem.good()) return leg.problem;
            const Steer s = steerToward(t.position(), t.forward(), leg.next, leg.last, walker->walkSpeed(),
                                        walker->turnSpeed(), dt);
            walker->setMoveInput(s.strafe, s.walk);
            walker->setTurnInput(s.turn);
        } else {
            // In reach: stand, face the fighter and punch whenever the fist is back.
            const Steer s =
                steerToward(t.position(), t.forward(), goal, true, walker->walkSpeed(), walker->turnSpeed(), dt);
            walker->setMoveInput(0.0f, 0.0f);
            walker->setTurnInput(s.turn);
            press = std::fabs(bearing(t.position(), t.forward(), goal)) <= kPunchCone && punch->ready() &&
                    fighter.activeInHierarchy();
        }
        held.punch(press);
        engine_.runFrame();
    }
}

}  // namespace cb::scenario
