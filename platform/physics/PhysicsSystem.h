#pragma once
// Physics in the frame: the collider and Rigidbody components of the loaded scene in one
// PhysicsWorld, stepped by the engine, with the trigger and collision hooks sent after each step.
//
// How it joins in: the first collider or Rigidbody to go live makes the system (PhysicsSystem::of)
// and registers it as an engine system and service, so any scene with colliders just works.
//
// Each fixed step of 0.02 s of game time, in this order:
// 1. Poses in: every live collider whose object's world position, rotation or lossy scale differs
//    from what was last handed to the world is moved (or resized) there.
// 2. The world steps.
// 3. Poses out: every dynamic body that moved writes its world position and rotation to its
//    object's transform.
// 4. Hooks, in the world's event order (trigger exits, enters, stays, then collision enters; see
//    PhysicsWorld.h): each event goes first to the components of one side's object, then to the
//    other's, each told about the other side's collider.
//
// Who moves what:
// - A collider on the same object as a Rigidbody carries that body (the first such collider; see
//   Rigidbody.h). A collider below a Rigidbody's object gets a kinematic body that follows its
//   object, so that it meets static colliders and triggers. A collider with no Rigidbody above
//   it is static: moved only with its transform, and two static colliders never meet.
//
// Who gets the hooks (what a game script expects):
// - Every component of a side's object that overrides the hook, whether the component is enabled
//   or not, so that a switched-off behaviour can switch itself on when something touches it.
//   The side's object is the collider's own: a collider below a body reports on its object, not
//   on the body's.
// - Nothing goes to an object that is inactive in the hierarchy or being destroyed, at the moment
//   its turn comes: a hook that deactivates or destroys an object (its own or the other) stops
//   the rest of that object's hooks, now and in the rest of the step. The other side of such an
//   event still gets its hook, told about the collider that was switched off.
// - Making an object inactive while it overlaps a trigger: at the next step the pair exits; the
//   side still active gets onTriggerExit, the inactive side gets nothing. Disabling only the
//   collider leaves its object active, so both sides get that exit. When it comes back, the
//   overlap enters again for both.
// - Destroying a collider (or its object) while it overlaps: no exit is sent for it at all, since
//   no collider is left to name. A script that counts what is inside should deactivate an object
//   before destroying it if the count must see it leave.
// - Hooks may deactivate or destroy objects, add colliders and change flags; the step's events
//   were copied before the first hook, and every collider is looked up again before each call.
//
// Scripted probes (the scenario runner's `enter` / `exit`): probeEnter puts a small kinematic
// trigger sphere on an object tagged TAG at the trigger's world centre, and the world reports the
// overlap at the next step; probeExit moves it far away, so the exit comes at the next step, and
// frees it after that step. No event is made up: the probe sets off whatever it really touches.
//
// A steady step allocates nothing. Ignoring a pair of which one side is not in the world (not live
// yet, or refused) logs one line and does nothing; Rigidbody operations without a body likewise.

#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/RaycastOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cb {

class Collider;
class Engine;
class Rigidbody;
class SceneObject;

class PhysicsSystem final : public EngineSystem {
public:
    explicit PhysicsSystem(Engine& engine);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The engine's physics, made and registered (service and system) on first use.
    static PhysicsSystem& of(Engine& engine);

    // The world underneath, for this layer's helpers and for benchmarks: changes made through it
    // bypass the components.
    PhysicsWorld& world() { return world_; }
    const PhysicsWorld& world() const { return world_; }

    // Ray casts for weapons and sight lines.
    // - From origin along direction (need not be unit length; zero is refused with a log line) up
    //   to maxDistance metres; triggers only when asked for.
    // - raycastAll clears and fills `hits`, nearest first, one hit per collider, and returns the
    //   count; reuse the vector to keep the query free of allocation.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      const RaycastOptions& options = {}) const;
    std::size_t raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                           const RaycastOptions& options = {}) const;

    // The two never touch or overlap while ignored; an overlap in progress exits at the next step.
    // Both must be in the world (live once), or one line is logged and nothing changes.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;

    // Scripted probes, see above. A probe is kept per trigger and tag; probeExit without a probe
    // in that trigger logs one line.
    void probeEnter(Collider& trigger, const std::string& tag);
    void probeExit(Collider& trigger, const std::string& tag);

    // Counters for tests and benchmarks.
    std::size_t liveColliderCount() const { return live_.size(); }
    std::uint64_t stepCount() const { return steps_; }

    // The collider component a world user value names; null for a stale one or for a world
    // collider that no component owns.
    static Collider* colliderOf(std::uint64_t userValue);
    static std::uint64_t userValueOf(const Collider& collider);

    // EngineSystem.
    void fixedStep(double dt) override;
    void sceneTearingDown(Scene& scene) override;

private:
    friend class Collider;
    friend class Rigidbody;

    struct Probe {
        Ref<Collider> trigger;
        std::string tag;
        Ref<SceneObject> object;
        std::uint64_t releaseAfterStep = 0;  // 0 while it is inside; else freed after that step
    };

    // Component lifecycle (called by Collider and Rigidbody).
    void colliderEnabled(Collider& collider);
    void colliderDisabled(Collider& collider);
    void colliderDestroyed(Collider& collider);
    void colliderReshaped(Collider& collider);
    void rigidbodyEnabled(Rigidbody& body);
    void rigidbodyRemoved(Rigidbody& body);

    bool createWorldCollider(Collider& collider);
    void removeWorldCollider(Collider& collider);
    void attachBody(Collider& collider);
    void pushPose(Collider& collider);
    void addLive(Collider& collider);
    void removeLive(Collider& collider);
    static Rigidbody* rigidbodyAbove(const Collider& collider);

    void pushPoses();
    void pullPoses();
    void dispatchEvents();
    void sendTrigger(TriggerEvent::Phase phase, Collider& self, Collider& other);
    void sendCollision(Collider& self, const Collision& collision);
    Vec3 contactVelocity(const Collider& collider) const;
    void releaseProbes();
    Probe* findProbe(const Collider& trigger, const std::string& tag);

    Engine& engine_;
    PhysicsWorld world_;
    std::vector<Collider*> live_;  // enabled colliders in the world, for the pose pushes
    std::vector<TriggerEvent> triggerEvents_;
    std::vector<WorldCollisionEvent> collisionEvents_;
    std::vector<Probe> probes_;
    std::vector<Collider*> scratchColliders_;
    mutable std::vector<WorldRayHit> rayHits_;
    std::uint64_t steps_ = 0;
};

}  // namespace cb
