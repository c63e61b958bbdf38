#include "platform/physics/PhysicsSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <memory>

namespace cb {

namespace {

// Set in every user value that names a collider component, so that a world collider owned by
// something else (a character mover, say) is never taken for one.
constexpr std::uint64_t kColliderMark = std::uint64_t{1} << 63;

constexpr float kProbeRadius = 0.05f;
// Where a probe goes to leave its trigger: below any level, each probe in a place of its own so
// that parked probes do not overlap one another.
constexpr Vec3 kProbeParking{0.0f, -10000.0f, 0.0f};
constexpr float kProbeSpacing = 20.0f;

// Whether an object takes hooks now: active, and neither it nor an ancestor on its way out.
bool receivesHooks(const SceneObject& object) {
    if (!object.activeInHierarchy()) return false;
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (o->destroyPending()) return false;
    }
    return true;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Engine& engine) : engine_(engine) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::of(Engine& engine) {
    if (PhysicsSystem* existing = engine.service<PhysicsSystem>()) return *existing;
    PhysicsSystem& system = engine.provide(std::make_shared<PhysicsSystem>(engine));
    engine.addSystem(system);
    return system;
}

std::uint64_t PhysicsSystem::userValueOf(const Collider& collider) {
    const SlotId id = collider.id();
    return kColliderMark | (std::uint64_t{id.index} << 32) | id.generation;
}

Collider* PhysicsSystem::colliderOf(std::uint64_t userValue) {
    if ((userValue & kColliderMark) == 0) return nullptr;
    const SlotId id{static_cast<std::uint32_t>((userValue & ~kColliderMark) >> 32),
                    static_cast<std::uint32_t>(userValue & 0xffffffffu)};
    // Only colliders put a marked value into the world, and a slot id never names another object.
    return static_cast<Collider*>(SlotTable::lookup(id));
}

// ---- the step ----------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(double dt) {
    pushPoses();
    world_.step(static_cast<float>(dt));
    ++steps_;
    pullPoses();
    dispatchEvents();
    releaseProbes();
}

void PhysicsSystem::pushPose(Collider& collider) {
    const Transform& t = collider.transform();
    const Vec3 scale = t.lossyScale();
    if (scale != collider.pushedScale_) {
        // Kept even when the world refuses it, so that a bad scale is reported once, not per step.
        collider.pushedScale_ = scale;
        world_.setScale(collider.id_, scale);
    }
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    if (position != collider.pushedPosition_ || rotation != collider.pushedRotation_) {
        collider.pushedPosition_ = position;
        collider.pushedRotation_ = rotation;
        world_.setPose(collider.id_, position, rotation);
    }
}

void PhysicsSystem::pushPoses() {
    for (Collider* collider : live_) {
        pushPose(*collider);
        if (collider->role_ != Collider::BodyRole::None)
            collider->velocityBefore_ = world_.linearVelocity(collider->id_);
    }
}

void PhysicsSystem::pullPoses() {
    for (const BodyPose& pose : world_.movedBodies()) {
        Collider* collider = colliderOf(pose.userValue);
        if (collider == nullptr || collider->id_ != pose.collider) continue;
        Transform& t = collider->transform();
        t.setPosition(pose.position);
        t.setRotation(pose.rotation);
        // Read back, so that the next push sees no change unless a script moves the object.
        collider->pushedPosition_ = t.position();
        collider->pushedRotation_ = t.rotation();
    }
}

Vec3 PhysicsSystem::contactVelocity(const Collider& collider) const {
    if (collider.role_ == Collider::BodyRole::None || collider.id_.isNull()) return {};
    // A simulated body has already been stopped by the contact; a kinematic one moved at the
    // speed its pose change gave it during this very step.
    const bool simulated = collider.role_ == Collider::BodyRole::Own && !world_.isKinematic(collider.id_) &&
                           !world_.isTrigger(collider.id_);
    return simulated ? collider.velocityBefore_ : world_.linearVelocity(collider.id_);
}

void PhysicsSystem::dispatchEvents() {
    // Copied first: hooks may add or remove colliders while the list is walked.
    const auto triggers = world_.triggerEvents();
    triggerEvents_.assign(triggers.begin(), triggers.end());
    const auto collisions = world_.collisionEvents();
    collisionEvents_.assign(collisions.begin(), collisions.end());

    for (const TriggerEvent& e : triggerEvents_) {
        // A side destroyed since it overlapped leaves no collider to name: nobody is told.
        if (Collider* a = colliderOf(e.userA), *b = colliderOf(e.userB); a != nullptr && b != nullptr)
            sendTrigger(e.phase, *a, *b);
        if (Collider* a = colliderOf(e.userA), *b = colliderOf(e.userB); a != nullptr && b != nullptr)
            sendTrigger(e.phase, *b, *a);
    }

    for (const WorldCollisionEvent& e : collisionEvents_) {
        Collider* a = colliderOf(e.userA);
        Collider* b = colliderOf(e.userB);
        if (a == nullptr || b == nullptr) continue;
        Collision toA;
        Collision toB;
        toA.collider = toB.ownCollider = b;
        toB.collider = toA.ownCollider = a;
        toA.object = &b->object();
        toB.object = &a->object();
        toA.rigidbody = b->attachedRigidbody();
        toB.rigidbody = a->attachedRigidbody();
        const Vec3 va = contactVelocity(*a);
        const Vec3 vb = contactVelocity(*b);
        toA.relativeVelocity = vb - va;
        toB.relativeVelocity = va - vb;
        toA.pointCount = toB.pointCount = e.pointCount;
        for (std::size_t i = 0; i < e.pointCount && i < Collision::kMaxPoints; ++i) {
            toA.points[i] = e.points[i];  // the world's normals point from b towards a already
            toB.points[i] = e.points[i];
            toB.points[i].normal = -e.points[i].normal;
        }
        sendCollision(*a, toA);
        // The first side's hooks may have freed either collider (destroyImmediate).
        if (colliderOf(e.userA) == a && colliderOf(e.userB) == b) sendCollision(*b, toB);
    }
}

void PhysicsSystem::sendTrigger(TriggerEvent::Phase phase, Collider& self, Collider& other) {
    SceneObject& object = self.object();
    const SlotId objectId = object.id();
    const SlotId otherId = other.id();
    // Components added by these hooks wait for the next event.
    const std::size_t count = object.components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (SlotTable::lookup(objectId) == nullptr || SlotTable::lookup(otherId) == nullptr) return;
        if (!receivesHooks(object) || i >= object.components().size()) return;
        Component& c = *object.components()[i];
        if ((c.hookMask() & hooks::Trigger) == 0 || c.destroyPending() || !c.created()) continue;
        switch (phase) {
            case TriggerEvent::Phase::Enter: c.onTriggerEnter(other); break;
            case TriggerEvent::Phase::Stay: c.onTriggerStay(other); break;
            case TriggerEvent::Phase::Exit: c.onTriggerExit(other); break;
        }
    }
}

void PhysicsSystem::sendCollision(Collider& self, const Collision& collision) {
    SceneObject& object = self.object();
    const SlotId objectId = object.id();
    const SlotId otherId = collision.collider->id();
    const std::size_t count = object.components().size();
    for (std::size_t i = 0; i < count; ++i) {
        if (SlotTable::lookup(objectId) == nullptr || SlotTable::lookup(otherId) == nullptr) return;
        if (!receivesHooks(object) || i >= object.components().size()) return;
        Component& c = *object.components()[i];
        if ((c.hookMask() & hooks::Collision) == 0 || c.destroyPending() || !c.created()) continue;
        c.onCollisionEnter(collision);
    }
}

// ---- components ------------------------------------------------------------------------------

void PhysicsSystem::colliderEnabled(Collider& collider) {
    collider.system_ = this;
    if (collider.refused_) return;
    if (collider.id_.isNull()) {
        if (!createWorldCollider(collider)) return;
    } else {
        world_.setEnabled(collider.id_, true);
        // While it was away its object may have been moved, or put under a Rigidbody.
        if (collider.role_ == Collider::BodyRole::None) attachBody(collider);
        pushPose(collider);
    }
    addLive(collider);
}

void PhysicsSystem::colliderDisabled(Collider& collider) {
    removeLive(collider);
    if (!collider.id_.isNull()) world_.setEnabled(collider.id_, false);
}

void PhysicsSystem::colliderDestroyed(Collider& collider) {
    removeLive(collider);
    removeWorldCollider(collider);
    collider.system_ = nullptr;
}

void PhysicsSystem::colliderReshaped(Collider& collider) {
    removeLive(collider);
    removeWorldCollider(collider);
    if (collider.live() && createWorldCollider(collider)) addLive(collider);
}

bool PhysicsSystem::createWorldCollider(Collider& collider) {
    ColliderDef def;
    if (!collider.makeShape(def.shape)) {
        collider.refused_ = true;
        return false;
    }
    const Transform& t = collider.transform();
    def.position = t.position();
    def.rotation = t.rotation();
    def.scale = t.lossyScale();
    def.trigger = collider.isTrigger_;
    def.userValue = userValueOf(collider);
    collider.id_ = world_.createCollider(collider.object().name(), def);
    if (collider.id_.isNull()) {  // the world has said why, naming the object
        collider.refused_ = true;
        return false;
    }
    collider.pushedPosition_ = def.position;
    collider.pushedRotation_ = def.rotation;
    collider.pushedScale_ = def.scale;
    attachBody(collider);
    return true;
}

void PhysicsSystem::removeWorldCollider(Collider& collider) {
    if (collider.id_.isNull()) return;
    if (Rigidbody* body = collider.rigidbody_.get(); body != nullptr && body->collider_.get() == &collider)
        body->collider_.reset();
    world_.removeCollider(collider.id_);
    collider.id_ = {};
    collider.role_ = Collider::BodyRole::None;
    collider.rigidbody_.reset();
}

Rigidbody* PhysicsSystem::rigidbodyAbove(const Collider& collider) {
    for (const SceneObject* o = &collider.object(); o != nullptr; o = o->parent()) {
        for (const auto& component : o->components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            if (body != nullptr && body->enabled() && !body->destroyPending()) return body;
        }
    }
    return nullptr;
}

void PhysicsSystem::attachBody(Collider& collider) {
    Rigidbody* body = rigidbodyAbove(collider);
    if (body == nullptr || collider.role_ == Collider::BodyRole::Own) return;
    body->system_ = this;
    const Collider* carrier = body->collider_.get();
    if (&body->object() == &collider.object() && carrier == nullptr) {
        // Refused (a mesh, a bad mass): the world has logged it and the collider stays as it was.
        if (world_.addBody(collider.id_, body->bodyDef())) {
            body->collider_ = &collider;
            collider.role_ = Collider::BodyRole::Own;
            collider.rigidbody_ = body;
        }
        return;
    }
    if (collider.role_ == Collider::BodyRole::Follower) {
        collider.rigidbody_ = body;
        return;
    }
    BodyDef follower;
    follower.kinematic = true;
    follower.useGravity = false;
    if (world_.addBody(collider.id_, follower)) {
        collider.role_ = Collider::BodyRole::Follower;
        collider.rigidbody_ = body;
    }
}

void PhysicsSystem::rigidbodyEnabled(Rigidbody& body) {
    body.system_ = this;
    if (body.collider_.get() != nullptr) return;  // kept while its object was away
    // Colliders already in the world take the body now: its object's own first, then those below.
    scratchColliders_.clear();
    body.object().getComponentsInChildren<Collider>(scratchColliders_, true);
    for (Collider* collider : scratchColliders_) {
        if (collider->system_ != this || collider->id_.isNull()) continue;
        if (rigidbodyAbove(*collider) == &body) attachBody(*collider);
    }
    scratchColliders_.clear();
}

void PhysicsSystem::rigidbodyRemoved(Rigidbody& body) {
    // Followers keep their kinematic bodies: they still move with their objects as before.
    if (Collider* collider = body.collider_.get(); collider != nullptr && !collider->id_.isNull()) {
        world_.removeBody(collider->id_);
        collider->role_ = Collider::BodyRole::None;
        collider->rigidbody_.reset();
    }
    body.collider_.reset();
}

void PhysicsSystem::addLive(Collider& collider) {
    if (collider.liveIndex_ != Collider::kNotLive) return;
    collider.liveIndex_ = static_cast<std::uint32_t>(live_.size());
    live_.push_back(&collider);
}

void PhysicsSystem::removeLive(Collider& collider) {
    const std::uint32_t index = collider.liveIndex_;
    if (index == Collider::kNotLive || index >= live_.size() || live_[index] != &collider) return;
    Collider* last = live_.back();
    live_[index] = last;
    last->liveIndex_ = index;
    live_.pop_back();
    collider.liveIndex_ = Collider::kNotLive;
}

void PhysicsSystem::sceneTearingDown(Scene& scene) {
    // Everything of the scene leaves the world now, in one pass; the components' own disable and
    // destroy hooks that follow then find nothing left to do.
    probes_.clear();
    scene.forEachObject([this](SceneObject& object) {
        for (const auto& component : object.components()) {
            if (auto* collider = dynamic_cast<Collider*>(component.get());
                collider != nullptr && collider->system_ == this) {
                removeLive(*collider);
                removeWorldCollider(*collider);
                collider->system_ = nullptr;
            } else if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body != nullptr) {
                body->collider_.reset();
                body->system_ = nullptr;
            }
        }
    });
}

// ---- queries ---------------------------------------------------------------------------------

std::optional<RaycastHit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 const RaycastOptions& options) const {
    WorldRayOptions ray;
    ray.hitTriggers = options.hitTriggers;
    if (options.ignore != nullptr) ray.ignore = options.ignore->id_;
    const std::optional<WorldRayHit> hit = world_.raycast(origin, direction, maxDistance, ray);
    if (!hit) return std::nullopt;
    if (Collider* collider = colliderOf(hit->userValue))
        return RaycastHit{collider, hit->point, hit->normal, hit->distance};
    // The nearest is a collider no component owns: the nearest owned one behind it, if any.
    world_.raycastAll(origin, direction, maxDistance, rayHits_, ray);
    for (const WorldRayHit& h : rayHits_) {
        if (Collider* collider = colliderOf(h.userValue)) return RaycastHit{collider, h.point, h.normal, h.distance};
    }
    return std::nullopt;
}

std::size_t PhysicsSystem::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                                      const RaycastOptions& options) const {
    hits.clear();
    WorldRayOptions ray;
    ray.hitTriggers = options.hitTriggers;
    if (options.ignore != nullptr) ray.ignore = options.ignore->id_;
    world_.raycastAll(origin, direction, maxDistance, rayHits_, ray);
    for (const WorldRayHit& h : rayHits_) {
        if (Collider* collider = colliderOf(h.userValue)) hits.push_back({collider, h.point, h.normal, h.distance});
    }
    return hits.size();
}

void PhysicsSystem::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (a.id_.isNull() || b.id_.isNull()) {
        Log::warning("Physics: ignoreCollision between ", a.object().path(), " and ", b.object().path(),
                     " skipped: ", (a.id_.isNull() ? a : b).object().path(),
                     " has no collider in the world (not live yet, or refused)");
        return;
    }
    world_.setIgnoreCollision(a.id_, b.id_, ignore);
}

bool PhysicsSystem::isIgnoringCollision(const Collider& a, const Collider& b) const {
    return world_.isIgnoringCollision(a.id_, b.id_);
}

// ---- scripted probes -------------------------------------------------------------------------

PhysicsSystem::Probe* PhysicsSystem::findProbe(const Collider& trigger, const std::string& tag) {
    for (Probe& probe : probes_) {
        if (probe.trigger.get() == &trigger && probe.tag == tag && probe.object) return &probe;
    }
    return nullptr;
}

void PhysicsSystem::probeEnter(Collider& trigger, const std::string& tag) {
    const Vec3 centre = trigger.boundsCentre();
    if (Probe* probe = findProbe(trigger, tag)) {
        probe->releaseAfterStep = 0;
        probe->object->transform().setPosition(centre);  // pushed to the world before the next step
        return;
    }
    // Built closed, so that its fields are set before its components go live.
    SceneObject* object = nullptr;
    {
        BuildScope building(engine_);
        object = &engine_.createObjectIn(trigger.object().scene(), "Probe " + tag);
        object->setTag(tag);
        object->transform().setPosition(centre);
        auto& body = engine_.addComponent<Rigidbody>(*object);
        body.isKinematic_ = true;
        body.useGravity_ = false;
        // A trigger itself, so that it pushes nothing it lands in.
        auto& sphere = engine_.addComponent<SphereCollider>(*object);
        sphere.setRadius(kProbeRadius);
        sphere.setTrigger(true);
    }
    SceneAssembly::creationPass(engine_, *object);
    probes_.push_back({Ref<Collider>(&trigger), tag, Ref<SceneObject>(object), 0});
}

void PhysicsSystem::probeExit(Collider& trigger, const std::string& tag) {
    Probe* probe = findProbe(trigger, tag);
    if (probe == nullptr) {
        Log::warning("Physics: no probe tagged \"", tag, "\" is in ", trigger.object().path(), "; nothing exits");
        return;
    }
    const auto slot = static_cast<float>(probe - probes_.data());
    probe->object->transform().setPosition(kProbeParking + Vec3{kProbeSpacing * slot, 0.0f, 0.0f});
    probe->releaseAfterStep = steps_ + 1;
}

void PhysicsSystem::releaseProbes() {
    for (std::size_t i = 0; i < probes_.size();) {
        Probe& probe = probes_[i];
        SceneObject* object = probe.object.get();
        const bool done = probe.releaseAfterStep != 0 && steps_ >= probe.releaseAfterStep;
        if (object != nullptr && !done && probe.trigger) {
            ++i;
            continue;
        }
        if (object != nullptr) engine_.destroy(*object);
        probes_.erase(probes_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace cb
