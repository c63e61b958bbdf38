/*
 * Keeps a Bullet dynamics world behind ids made of a slot index and a generation, so callers hold
 * no Bullet pointers unless they ask for them. Each collider lives in a Slot that owns its shapes
 * and one Bullet object, either a plain static object or a rigid body. A change of body, scale or
 * a body's trigger flag replaces that object through createObject, and the slot's ignore list is
 * applied again to the new one. A step runs the simulation, then compares the contact manifolds
 * with the pairs kept from the step before to make trigger and collision events, then lists the
 * awake bodies. Events and moved bodies are copies that stay readable until the next accepted step
 * rewrites them.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace cb {

namespace {

// Pairing: static colliders never pair with each other; kinematic bodies pair with everything so
// that they can set off triggers. PairFilter below then drops the pairs that matter to nobody.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
// The mask given to bodies. Static objects get a mask without their own group, which is what keeps
// two of them from pairing.
constexpr int kAllGroups = kDynamicGroup | kStaticGroup | kKinematicGroup;

// Decides pairs when they first appear in the broadphase. A pair that exists already is not asked
// again, which is why flag changes re-add the collider and ignoring removes the cached pair.
struct PairFilter final : btOverlapFilterCallback {
    // Both sides must accept the other's group. A static object against a static one fails here,
    // since the static group is missing from both masks.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) {
            return false;
        }
        // The client object is the btCollisionObject behind the proxy. A proxy without one cannot
        // be judged further, so the group test alone decides.
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a == nullptr || b == nullptr) return true;
        // Two solids of which neither is simulated would only produce contacts nobody reads.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() &&
            b->hasContactResponse()) {
            return false;
        }
        // checkCollideWith consults each object's own ignore list, so an ignored pair is turned
        // away here for as long as it stays listed.
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
};

// The index takes the high half, so keys sort by slot first and generation second: index 3,
// generation 2 gives 3 * 2^32 + 2 = 12884901890. A reused slot has a new generation and so a new
// key, and its pairs are not mistaken for those of the collider before it.
std::uint64_t pack(ColliderId id) { return (std::uint64_t{id.index} << 32) | id.generation; }
ColliderId unpack(std::uint64_t key) {
    return {static_cast<std::uint32_t>(key >> 32), static_cast<std::uint32_t>(key & 0xffffffffu)};
}

// A pair that overlapped (triggers) or touched (solids) at the end of a step, a < b.
struct PairRecord {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t userA = 0;
    std::uint64_t userB = 0;
    const btPersistentManifold* manifold = nullptr;  // solids only, this step only
    bool swapped = false;                            // manifold's body0 is b
};

// The order that the sorts and both merges in collectEvents rely on. It looks at the two keys
// alone, so records of one pair from several manifolds end up side by side.
bool pairLess(const PairRecord& l, const PairRecord& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; }
bool pairSame(const PairRecord& l, const PairRecord& r) { return l.a == r.a && l.b == r.b; }

// Gives the order in which events are handed out, independent of how the enumerators are declared.
int phaseRank(TriggerEvent::Phase phase) {
    switch (phase) {
        case TriggerEvent::Phase::Exit: return 0;
        case TriggerEvent::Phase::Enter: return 1;
        case TriggerEvent::Phase::Stay: return 2;
    }
    return 3;
}

// NaN fails the comparison and infinity fails isfinite, so both are refused along with zero and
// negative values.
bool positive(float v) { return v > 0.0f && std::isfinite(v); }
bool positive(Vec3 v) { return positive(v.x) && positive(v.y) && positive(v.z); }
Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Bullet places an object at its shape's centre, while callers speak of the owner's position. With
// no rotation, position (5, 0, 0) and offset (0, 1, 0) put the object at (5, 1, 0); positionOf
// takes the offset off again.
btTransform bulletTransform(Vec3 position, Quat rotation, Vec3 offset) {
    Quat r = rotation.normalized();
    return btTransform(toBullet(r), toBullet(position + r * offset));
}

// One collider and all that Bullet needs for it. Bullet keeps raw pointers to the objects, shapes
// and mesh arrays; these sit on the heap, so a Slot can move inside the vector without disturbing
// them. Members are destroyed from the bottom up, so the object goes before its shapes, and the
// shapes before the mesh data.
struct Slot {
    std::uint32_t generation = 1;
    bool alive = false;
    std::string name;
    std::uint64_t user = 0;
    ColliderShape shape;  // mesh spans are cleared: the mesh lives in meshData
    Vec3 scale = Vec3::one();
    Vec3 offset;  // the shape's centre, scaled
    bool enabled = true;
    bool trigger = false;
    bool inWorld = false;
    float friction = 0.5f;
    float restitution = 0.0f;
    // Three numbers per vertex. meshData points into this buffer and the index buffer, so neither
    // may be resized once meshData exists.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> meshShape;
    std::unique_ptr<btCollisionShape> shapeObject;  // for a mesh: the scaled wrapper, or none
    std::unique_ptr<btCollisionObject> object;
    bool hasBody = false;
    BodyDef body;
    // Kept on both sides: if A lists B, B lists A. Ids are stored rather than objects, so the list
    // outlives a rebuild of either Bullet object.
    std::vector<ColliderId> ignored;

    bool isMesh() const { return std::holds_alternative<MeshShape>(shape); }
    // The shape the Bullet object uses. A mesh at scale one has no wrapper, so the bare mesh shape
    // is used.
    btCollisionShape* rootShape() const {
        return shapeObject ? shapeObject.get() : static_cast<btCollisionShape*>(meshShape.get());
    }
    // A trigger with a body is moved by its owner and not simulated, whatever body.kinematic says.
    // The flag itself is kept and counts again once the trigger flag is cleared.
    bool actsKinematic() const { return hasBody && (body.kinematic || trigger); }
    bool isDynamic() const { return hasBody && !actsKinematic(); }
    // The cast holds because createObject makes a btRigidBody exactly when hasBody is set. After
    // changing hasBody, rebuild before calling this; until then the object is still of the old
    // kind.
    btRigidBody* rigid() const { return hasBody ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

// Builds the Bullet shape of a box, sphere or capsule at the given scale; logs and returns null
// when a size comes out non-positive.
std::unique_ptr<btCollisionShape> makeConvexShape(std::string_view name, const ColliderShape& shape, Vec3 scale,
                                                  Vec3& offset) {
    // Sizes use the absolute scale, so a mirrored object keeps a positive size, while the centre
    // below uses the signed scale. Scale (-2, 1, 1) with size (1, 1, 1) and centre (1, 0, 0) gives
    // size (2, 1, 1) and offset (-2, 0, 0).
    const Vec3 s = absolute(scale);
    if (const auto* box = std::get_if<BoxShape>(&shape)) {
        // The parameter named scale hides the function of that name, hence the cb:: here and
        // below.
        const Vec3 size = cb::scale(box->size, s);
        if (!positive(size)) {
            Log::warning("Collider \"", name, "\": box size ", size,
                         " is not positive on every axis; the collider is not created");
            return nullptr;
        }
        offset = cb::scale(box->centre, scale);
        // Bullet takes half extents, so a box 2 wide is passed as 1.
        return std::make_unique<btBoxShape>(toBullet(size * 0.5f));
    }
    if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
        // A sphere cannot become an ellipsoid, so the largest axis wins: radius 0.5 at scale (1,
        // 2, 3) becomes 1.5.
        const float radius = sphere->radius * std::max({s.x, s.y, s.z});
        if (!positive(radius)) {
            Log::warning("Collider \"", name, "\": sphere radius ", radius,
                         " is not positive; the collider is not created");
            return nullptr;
        }
        offset = cb::scale(sphere->centre, scale);
        return std::make_unique<btSphereShape>(radius);
    }
    if (const auto* capsule = std::get_if<CapsuleShape>(&shape)) {
        // The capsule stands along its local y axis: the larger of x and z widens it and y
        // stretches it.
        const float radius = capsule->radius * std::max(s.x, s.z);
        const float height = capsule->height * s.y;
        if (!positive(radius) || !positive(height)) {
            Log::warning("Collider \"", name, "\": capsule radius ", radius, " and height ", height,
                         " must both be positive; the collider is not created");
            return nullptr;
        }
        offset = cb::scale(capsule->centre, scale);
        // height is measured from tip to tip, but Bullet wants the length between the cap centres:
        // radius 0.5 and height 2 give 1. A height below twice the radius gives 0, which is a
        // sphere of that radius, taller than the height asked for.
        return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
    }
    // A mesh ends here without a log line; createCollider builds meshes itself.
    return nullptr;
}

}  // namespace

// Everything Bullet needs, in an order that matters. The world takes pointers to the members above
// it, so they must be built before it and destroyed after it. The slots come later and are
// destroyed first, which is why the destructor has to empty the world by hand.
struct PhysicsWorld::State {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Indexed by ColliderId::index and never shrunk; removed colliders leave their place in
    // freeSlots. Growing the vector invalidates Slot pointers and references.
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> dynamicSlots;  // in the world, simulated

    std::vector<PairRecord> scratch;
    std::vector<PairRecord> triggerPairs;  // overlapping after the last step, sorted
    std::vector<PairRecord> contactPairs;  // touching after the last step, sorted, keys only
    std::vector<PairRecord> nextContactPairs;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<WorldCollisionEvent> collisionEvents;
    std::vector<BodyPose> movedBodies;

    State() {
        world.setGravity(toBullet(gravity));
        // Bullet stores the pointer without owning the filter. It is set before any collider
        // exists, so no pair gets past it.
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }

    ~State() {
        // Bullet's world touches its objects when it goes, so they leave it first.
        for (Slot& slot : slots) {
            if (slot.inWorld) world.removeCollisionObject(slot.object.get());
        }
    }

    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Returns null for a null id, an index out of range, a removed collider or an old generation.
    // With slot 3 now at generation 2, the id {3, 1} finds nothing. The pointer holds until
    // createCollider grows the vector.
    Slot* find(ColliderId id) {
        if (id.isNull() || id.index >= slots.size()) return nullptr;
        Slot& slot = slots[id.index];
        return slot.alive && slot.generation == id.generation ? &slot : nullptr;
    }
    const Slot* find(ColliderId id) const { return const_cast<State*>(this)->find(id); }

    // Like find, with one log line when the id no longer names a collider.
    Slot* use(ColliderId id, const char* operation) {
        Slot* slot = find(id);
        if (slot == nullptr)
            Log::warning("Physics: ", operation, " on a collider that does not exist (index ", id.index, ")");
        return slot;
    }

    ColliderId idOf(std::uint32_t index) const { return {index, slots[index].generation}; }

    // The inverse of bulletTransform: takes the rotated centre offset off the object's origin to
    // get the owner's position. It uses the current offset, so it has to run before the offset
    // changes.
    Vec3 positionOf(const Slot& slot) const {
        const btTransform& t = slot.object->getWorldTransform();
        const Quat r = fromBullet(t.getRotation());
        return fromBullet(t.getOrigin()) - r * slot.offset;
    }
    Quat rotationOf(const Slot& slot) const { return fromBullet(slot.object->getWorldTransform().getRotation()); }

    // Does nothing when the collider is already in, so a second call cannot list it twice in
    // dynamicSlots.
    void addToWorld(Slot& slot, std::uint32_t index) {
        if (slot.inWorld) return;
        if (btRigidBody* rb = slot.rigid()) {
            const bool dynamic = slot.isDynamic();
            // Bullet also hands the world's gravity to a dynamic body here, unless the body
            // carries the flag createObject sets for bodies without gravity.
            world.addRigidBody(rb, dynamic ? kDynamicGroup : kKinematicGroup, kAllGroups);
            if (dynamic) dynamicSlots.push_back(index);
        } else {
            world.addCollisionObject(slot.object.get(), kStaticGroup, kDynamicGroup | kKinematicGroup);
        }
        slot.inWorld = true;
    }

    // Bodies resting on something that goes away must not stay asleep in the air.
    void wakeTouching(const btCollisionObject* object) {
        // Looks through all manifolds, since the object may stand on either side of one. The cost
        // grows with the number of manifolds in the world, not with those of this object.
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            if (manifold->getBody0() == object) const_cast<btCollisionObject*>(manifold->getBody1())->activate(true);
            if (manifold->getBody1() == object) const_cast<btCollisionObject*>(manifold->getBody0())->activate(true);
        }
    }

    void removeFromWorld(Slot& slot, std::uint32_t index) {
        if (!slot.inWorld) return;
        // Must come before the removal, which drops the object's pairs and with them the manifolds
        // that tell who was touching it.
        wakeTouching(slot.object.get());
        world.removeCollisionObject(slot.object.get());
        slot.inWorld = false;
        // Searches the list instead of asking isDynamic: callers such as setTrigger and
        // setKinematic have already changed the flags, so the slot may no longer say what it was
        // when it was added.
        auto it = std::find(dynamicSlots.begin(), dynamicSlots.end(), index);
        if (it != dynamicSlots.end()) dynamicSlots.erase(it);
    }

    // Builds the Bullet object from the slot's present shape, offset, flags and body, but does not
    // add it to the world. The old object must have left the world first, and the caller then
    // restores the ignore checks and adds the new one if the collider is enabled.
    void createObject(Slot& slot, std::uint32_t index, Vec3 position, Quat rotation) {
        btCollisionShape* shape = slot.rootShape();
        const btTransform t = bulletTransform(position, rotation, slot.offset);
        if (slot.hasBody) {
            const bool kinematic = slot.actsKinematic();
            // Mass 0 marks a body that forces do not move. The real mass stays in slot.body for
            // the day it turns dynamic again.
            const float mass = kinematic ? 0.0f : slot.body.mass;
            btVector3 inertia(0, 0, 0);
            if (!kinematic) shape->calculateLocalInertia(mass, inertia);
            // There is no motion state, so Bullet starts from the transform set on the next line,
            // and poses are read straight from the object.
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            info.m_startWorldTransform = t;
            info.m_friction = slot.friction;
            info.m_restitution = slot.restitution;
            info.m_linearDamping = slot.body.linearDamping;
            info.m_angularDamping = slot.body.angularDamping;
            auto rb = std::make_unique<btRigidBody>(info);
            if (kinematic) {
                rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                // A kinematic body is moved from outside, so it must not fall asleep and miss what
                // it runs into.
                rb->setActivationState(DISABLE_DEACTIVATION);
            } else if (!slot.body.canSleep) {
                rb->setActivationState(DISABLE_DEACTIVATION);
            }
            if (!slot.body.useGravity) {
                // Without this flag, adding the body to the world would put the world's gravity in
                // place of the zero set below.
                rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
                rb->setGravity(btVector3(0, 0, 0));
            }
            slot.object = std::move(rb);
        } else {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape);
            object->setWorldTransform(t);
            object->setInterpolationWorldTransform(t);
            object->setFriction(slot.friction);
            object->setRestitution(slot.restitution);
            slot.object = std::move(object);
        }
        if (slot.trigger) {
            // Bullet still finds contact points for such an object but does not push anything
            // apart. hasContactResponse is how the filter, the events and the ray casts recognise
            // a trigger.
            slot.object->setCollisionFlags(slot.object->getCollisionFlags() |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        // The way back from a Bullet object to its slot in events and ray hits. The index stays
        // with the collider for its whole life, so it remains right when the vector grows.
        slot.object->setUserIndex(static_cast<int>(index));
    }

    // Writes the slot's ignore list into Bullet, on both objects. Bullet's lists hold raw object
    // pointers, so call it with false before an object is destroyed and with true once its
    // replacement exists.
    void setIgnoreChecks(Slot& slot, bool ignore) {
        for (ColliderId other : slot.ignored) {
            Slot* partner = find(other);
            if (partner == nullptr || !partner->object) continue;
            slot.object->setIgnoreCollisionCheck(partner->object.get(), ignore);
            partner->object->setIgnoreCollisionCheck(slot.object.get(), ignore);
        }
    }

    // Replaces the Bullet object after a change of body, flags or shape, at the given owner pose.
    // The velocities are kept when the body stays dynamic.
    void rebuildAt(std::uint32_t index, Vec3 position, Quat rotation) {
        Slot& slot = slots[index];
        btVector3 linear(0, 0, 0), angular(0, 0, 0);
        bool wasDynamic = false;
        // Null for a plain static object, which has no velocity to keep. This asks the object, not
        // the slot, whose flags may already describe the new state.
        if (const btRigidBody* old = btRigidBody::upcast(slot.object.get())) {
            wasDynamic = !old->isStaticOrKinematicObject();
            linear = old->getLinearVelocity();
            angular = old->getAngularVelocity();
        }
        setIgnoreChecks(slot, false);
        removeFromWorld(slot, index);
        slot.object.reset();
        createObject(slot, index, position, rotation);
        // A body that was kinematic or turns kinematic starts without the old velocity.
        if (btRigidBody* rb = slot.rigid(); rb != nullptr && wasDynamic && slot.isDynamic()) {
            rb->setLinearVelocity(linear);
            rb->setAngularVelocity(angular);
        }
        setIgnoreChecks(slot, true);
        if (slot.enabled) addToWorld(slot, index);
    }

    // For changes that leave the centre offset alone. When the offset changes, as in setScale,
    // read the pose first and call rebuildAt.
    void rebuild(std::uint32_t index) {
        const Slot& slot = slots[index];
        rebuildAt(index, positionOf(slot), rotationOf(slot));
    }

    void collectEvents();
    void collectMovedBodies();
};

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<State>()) {}
// Defaulted here because destroying the unique_ptr needs the complete State.
PhysicsWorld::~PhysicsWorld() = default;

// ---- World ----

void PhysicsWorld::setGravity(Vec3 gravity) {
    s_->gravity = gravity;
    // Bullet keeps this value and also gives it to bodies added later.
    s_->world.setGravity(toBullet(gravity));
    // Bullet only reaches the awake bodies; sleeping ones must not wake up to the old gravity.
    for (Slot& slot : s_->slots) {
        // Goes through the slots rather than the world, so disabled bodies are reached too. Bodies
        // with gravity switched off keep their zero.
        btRigidBody* rb = slot.alive && slot.isDynamic() && slot.body.useGravity ? slot.rigid() : nullptr;
        if (rb != nullptr) rb->setGravity(toBullet(gravity));
    }
}

Vec3 PhysicsWorld::gravity() const { return s_->gravity; }

void PhysicsWorld::step(float dt) {
    // A refused step leaves the events and moved bodies of the step before in place, so a caller
    // that reads them anyway sees them twice.
    if (!positive(dt)) {
        Log::warning("Physics: step of ", dt, " s refused; a step must be positive");
        return;
    }
    // No substeps: the engine already cuts game time into fixed steps.
    s_->world.stepSimulation(dt, 0);
    // Reads the manifolds while they still describe the step just made; adding, moving or removing
    // colliders afterwards may change them.
    s_->collectEvents();
    s_->collectMovedBodies();
}

// Turns this step's manifolds into events in three passes: sort them into triggers and solids,
// merge the triggers with last step's list, then report the solid pairs that are new. The vectors
// are cleared, not freed, so their memory is used again from step to step.
void PhysicsWorld::State::collectEvents() {
    triggerEvents.clear();
    collisionEvents.clear();
    scratch.clear();
    nextContactPairs.clear();

    // Triggers go to `scratch` first, solids straight to nextContactPairs (with their manifold).
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int pointCount = manifold->getNumContacts();
        // A manifold exists as soon as two bounding boxes meet, so one without points is not a
        // touch.
        if (pointCount == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const int i0 = o0->getUserIndex();
        const int i1 = o1->getUserIndex();
        // Objects whose user index names no slot, such as one added through nativeWorld and left
        // at Bullet's default of -1, take no part in events.
        if (i0 < 0 || i1 < 0 || static_cast<std::size_t>(i0) >= slots.size() ||
            static_cast<std::size_t>(i1) >= slots.size()) {
            continue;
        }
        PairRecord record;
        record.a = pack(idOf(static_cast<std::uint32_t>(i0)));
        record.b = pack(idOf(static_cast<std::uint32_t>(i1)));
        record.userA = slots[static_cast<std::size_t>(i0)].user;
        record.userB = slots[static_cast<std::size_t>(i1)].user;
        record.manifold = manifold;
        // Bullet may report a pair either way round from one step to the next, so the smaller key
        // goes first. With slot 7 as body0 and slot 3 as body1, a becomes 3, b becomes 7 and
        // swapped is set, to turn the normal later.
        if (record.b < record.a) {
            std::swap(record.a, record.b);
            std::swap(record.userA, record.userB);
            record.swapped = true;
        }
        if (!o0->hasContactResponse() || !o1->hasContactResponse()) {
            // Bullet keeps points a little apart as well; only real overlap counts for a trigger.
            bool overlapping = false;
            for (int p = 0; p < pointCount && !overlapping; ++p) {
                // A negative distance is penetration; exactly 0 counts as overlapping.
                overlapping = manifold->getContactPoint(p).getDistance() <= 0.0f;
            }
            if (overlapping) scratch.push_back(record);
        } else {
            nextContactPairs.push_back(record);
        }
    }

    // Triggers: merge last step's overlaps with this step's.
    std::sort(scratch.begin(), scratch.end(), pairLess);
    // Two shapes may share several manifolds; without this a pair would get more than one event in
    // a step.
    scratch.erase(std::unique(scratch.begin(), scratch.end(), pairSame), scratch.end());
    auto emit = [this](TriggerEvent::Phase phase, const PairRecord& r) {
        triggerEvents.push_back({phase, unpack(r.a), unpack(r.b), r.userA, r.userB});
    };
    // Walks two sorted lists side by side. Last step {1-2, 1-5} and now {1-5, 3-4} give exit 1-2,
    // stay 1-5, enter 3-4.
    std::size_t i = 0, j = 0;
    while (i < triggerPairs.size() || j < scratch.size()) {
        // The end-of-list tests come first so that neither list is read past its end.
        if (j == scratch.size() || (i < triggerPairs.size() && pairLess(triggerPairs[i], scratch[j]))) {
            // An exit is built from last step's record, so it still carries the user value of a
            // collider that has been removed since; its id no longer finds anything then.
            emit(TriggerEvent::Phase::Exit, triggerPairs[i++]);
        } else if (i == triggerPairs.size() || pairLess(scratch[j], triggerPairs[i])) {
            emit(TriggerEvent::Phase::Enter, scratch[j++]);
        } else {
            emit(TriggerEvent::Phase::Stay, scratch[j]);
            ++i;
            ++j;
        }
    }
    // The merge yields pair order with the phases mixed. Sorting by phase first and ids second
    // makes the order the same for the same set of events.
    std::sort(triggerEvents.begin(), triggerEvents.end(), [](const TriggerEvent& l, const TriggerEvent& r) {
        if (l.phase != r.phase) return phaseRank(l.phase) < phaseRank(r.phase);
        return l.a != r.a ? l.a < r.a : l.b < r.b;
    });
    // This step's overlaps become the list to compare with next time; the old list is cleared when
    // the next step begins.
    std::swap(triggerPairs, scratch);

    // Solids: a pair not touching last step starts a collision now. A pair may own several
    // manifolds (a mesh, say); their points are gathered into the one event.
    std::sort(nextContactPairs.begin(), nextContactPairs.end(), pairLess);
    // Moves forward through last step's contacts together with the sorted new ones, so the lists
    // are passed once and not searched for each pair.
    std::size_t previous = 0;
    for (std::size_t first = 0; first < nextContactPairs.size();) {
        // [first, last) covers all manifolds of one pair.
        std::size_t last = first + 1;
        while (last < nextContactPairs.size() && pairSame(nextContactPairs[last], nextContactPairs[first])) ++last;
        const PairRecord& pair = nextContactPairs[first];
        while (previous < contactPairs.size() && pairLess(contactPairs[previous], pair)) ++previous;
        const bool wasTouching = previous < contactPairs.size() && pairSame(contactPairs[previous], pair);
        // Solids report the start of a touch and nothing more, so a pair still touching since the
        // last step is skipped here but stays in the list. Once it parts, its next touch counts as
        // new.
        if (!wasTouching) {
            WorldCollisionEvent event;
            event.a = unpack(pair.a);
            event.b = unpack(pair.b);
            event.userA = pair.userA;
            event.userB = pair.userB;
            for (std::size_t k = first; k < last; ++k) {
                const PairRecord& r = nextContactPairs[k];
                // Points beyond kMaxPoints are dropped, in the order the manifolds give them.
                for (int p = 0; p < r.manifold->getNumContacts() && event.pointCount < WorldCollisionEvent::kMaxPoints;
                     ++p) {
                    const btManifoldPoint& mp = r.manifold->getContactPoint(p);
                    // Bullet's normal points from body1 towards body0.
                    ContactPoint& cp = event.points[event.pointCount++];
                    // Halfway between the two surfaces: points at height 0 and 0.02 give 0.01.
                    cp.point = fromBullet((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * 0.5f);
                    // Turned where needed so that it points from the event's b towards its a. Take
                    // a ball in slot 3 on a floor in slot 7, with the floor as body0: Bullet's
                    // normal points down from ball to floor, swapped is set, and the event gets
                    // the normal pointing up.
                    cp.normal = r.swapped ? -fromBullet(mp.m_normalWorldOnB) : fromBullet(mp.m_normalWorldOnB);
                    cp.separation = mp.getDistance();
                }
            }
            collisionEvents.push_back(event);
        }
        first = last;
    }
    // Done after the loop above, which still needs the separate manifolds of a pair for their
    // points.
    nextContactPairs.erase(std::unique(nextContactPairs.begin(), nextContactPairs.end(), pairSame),
                           nextContactPairs.end());
    for (PairRecord& r : nextContactPairs) r.manifold = nullptr;  // manifolds do not outlive the step
    std::swap(contactPairs, nextContactPairs);
}

void PhysicsWorld::State::collectMovedBodies() {
    movedBodies.clear();
    for (std::uint32_t index : dynamicSlots) {
        const Slot& slot = slots[index];
        // A sleeping body has not moved, so it is left out. A body that may not sleep is listed
        // each step, even when it stands still.
        if (!slot.object->isActive()) continue;
        movedBodies.push_back({idOf(index), slot.user, positionOf(slot), rotationOf(slot)});
    }
}

// ---- Colliders ----

ColliderId PhysicsWorld::createCollider(std::string_view name, const ColliderDef& def) {
    // Filled in locally and stored after all checks have passed, so a refused definition returns a
    // null id and takes up no slot.
    Slot slot;
    slot.name = std::string(name);
    slot.user = def.userValue;
    slot.shape = def.shape;
    slot.scale = def.scale;
    slot.enabled = def.enabled;
    slot.trigger = def.trigger;
    slot.friction = def.friction;
    slot.restitution = def.restitution;

    if (const auto* mesh = std::get_if<MeshShape>(&def.shape)) {
        // Bullet reads the indices three at a time: 12 make 4 triangles, while 13 are refused.
        if (mesh->indices.empty() || mesh->indices.size() % 3 != 0 || mesh->vertices.empty()) {
            Log::warning("Collider \"", name, "\": mesh has ", mesh->vertices.size(), " vertices and ",
                         mesh->indices.size(), " indices, not whole triangles; the collider is not created");
            return {};
        }
        // Bullet follows the indices into the vertex buffer without checking them, so a bad one
        // has to be caught here.
        for (std::uint32_t index : mesh->indices) {
            if (index >= mesh->vertices.size()) {
                Log::warning("Collider \"", name, "\": mesh index ", index, " is past its ", mesh->vertices.size(),
                             " vertices; the collider is not created");
                return {};
            }
        }
        // A zero scale on any axis is refused. A negative one passes and is used by its size, here
        // and in setScale.
        if (!positive(absolute(def.scale))) {
            Log::warning("Collider \"", name, "\": mesh scale ", def.scale,
                         " is not positive on every axis; the collider is not created");
            return {};
        }
        slot.meshVertices.reserve(mesh->vertices.size() * 3);
        for (Vec3 v : mesh->vertices) slot.meshVertices.insert(slot.meshVertices.end(), {v.x, v.y, v.z});
        slot.meshIndices.assign(mesh->indices.begin(), mesh->indices.end());
        // The spans in def belong to the caller and may not outlive this call. The empty MeshShape
        // still makes isMesh true.
        slot.shape = MeshShape{};
        // Takes pointers into the two vectors above, not copies. Moving the slot into its place
        // below hands the same buffers over, so the pointers stay good.
        slot.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(slot.meshIndices.size() / 3), slot.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(mesh->vertices.size()), slot.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        // Builds the triangle tree over the unscaled mesh. Scaling is left to a wrapper, so
        // setScale does not have to build the tree again.
        slot.meshShape = std::make_unique<btBvhTriangleMeshShape>(slot.meshData.get(), true);
        if (def.scale != Vec3::one()) {
            slot.shapeObject =
                std::make_unique<btScaledBvhTriangleMeshShape>(slot.meshShape.get(), toBullet(absolute(def.scale)));
        }
    } else {
        slot.shapeObject = makeConvexShape(name, def.shape, def.scale, slot.offset);
        if (!slot.shapeObject) return {};
    }

    std::uint32_t index;
    if (!s_->freeSlots.empty()) {
        index = s_->freeSlots.back();
        s_->freeSlots.pop_back();
        // Carried over from the free slot, since the move below would otherwise set it back to 1
        // and let ids of earlier colliders match again.
        slot.generation = s_->slots[index].generation;
        s_->slots[index] = std::move(slot);
    } else {
        index = static_cast<std::uint32_t>(s_->slots.size());
        // May move the whole vector, so a Slot pointer taken before this call must not be used
        // after it.
        s_->slots.push_back(std::move(slot));
    }
    Slot& stored = s_->slots[index];
    stored.alive = true;
    // Needs the final index, which goes into the object's user index, so it follows the storing.
    s_->createObject(stored, index, def.position, def.rotation);
    if (stored.enabled) s_->addToWorld(stored, index);
    return s_->idOf(index);
}

void PhysicsWorld::removeCollider(ColliderId id) {
    Slot* slot = s_->use(id, "removeCollider");
    if (slot == nullptr) return;
    // Comes first, while the ignore list and the Bullet object are both still there, so that no
    // partner is left with a pointer to an object about to go.
    s_->setIgnoreChecks(*slot, false);
    for (ColliderId other : slot->ignored) {
        if (Slot* partner = s_->find(other)) std::erase(partner->ignored, id);
    }
    // A trigger overlap in progress is still on the list of the last step, so the next step
    // reports its exit.
    s_->removeFromWorld(*slot, id.index);
    // The object goes before the shapes it points at.
    slot->object.reset();
    slot->shapeObject.reset();
    slot->meshShape.reset();
    slot->meshData.reset();
    // The new generation makes the ids handed out so far stale. It wraps from the largest value to
    // 1, skipping 0.
    const std::uint32_t generation = slot->generation == UINT32_MAX ? 1 : slot->generation + 1;
    *slot = Slot{};
    // Slot{} has just put it back to 1, so it is written again here.
    slot->generation = generation;
    s_->freeSlots.push_back(id.index);
}

bool PhysicsWorld::isValid(ColliderId id) const { return s_->find(id) != nullptr; }

// Counts disabled colliders too: 10 slots with 3 free are 7 colliders.
std::size_t PhysicsWorld::colliderCount() const { return s_->slots.size() - s_->freeSlots.size(); }

void PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
    Slot* slot = s_->use(id, "setEnabled");
    if (slot == nullptr || slot->enabled == enabled) return;
    slot->enabled = enabled;
    if (enabled) {
        s_->addToWorld(*slot, id.index);
        // It may have been asleep when it was switched off; it has to look for support again where
        // it now is.
        slot->object->activate(true);
    } else {
        // The slot and its object stay, with pose and body, so switching back on does not build
        // anything.
        s_->removeFromWorld(*slot, id.index);
    }
}

bool PhysicsWorld::isEnabled(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr && slot->enabled;
}

void PhysicsWorld::setTrigger(ColliderId id, bool trigger) {
    Slot* slot = s_->use(id, "setTrigger");
    if (slot == nullptr || slot->trigger == trigger) return;
    slot->trigger = trigger;
    if (slot->hasBody) {
        s_->rebuild(id.index);  // a body changes between kinematic and dynamic with the flag
        return;
    }
    // Re-added so that its pairs are decided again under the new flag.
    const bool wasInWorld = slot->inWorld;
    // wasInWorld is read first because this clears it; a disabled collider must not enter the
    // world through a flag change.
    s_->removeFromWorld(*slot, id.index);
    const int flags = slot->object->getCollisionFlags();
    slot->object->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                            : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (wasInWorld) s_->addToWorld(*slot, id.index);
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr && slot->trigger;
}

void PhysicsWorld::setScale(ColliderId id, Vec3 scale) {
    Slot* slot = s_->use(id, "setScale");
    if (slot == nullptr || slot->scale == scale) return;
    // The pose is read before the shape changes, since the centre offset goes with it.
    const Vec3 position = s_->positionOf(*slot);
    const Quat rotation = s_->rotationOf(*slot);
    if (slot->isMesh()) {
        if (!positive(absolute(scale))) {
            Log::warning("Collider \"", slot->name, "\": mesh scale ", scale,
                         " is not positive on every axis; the scale stays ", slot->scale);
            return;
        }
        // The same order as rebuildAt: clear the ignore checks, leave the world, destroy the
        // object, then change the shape. No velocity is saved, because a mesh can only carry a
        // kinematic body.
        s_->setIgnoreChecks(*slot, false);
        s_->removeFromWorld(*slot, id.index);
        slot->object.reset();  // before the shape it points at
        // Only the wrapper is exchanged, or dropped at scale one; the mesh shape with its triangle
        // tree stays.
        slot->shapeObject = scale == Vec3::one() ? nullptr
                                                 : std::make_unique<btScaledBvhTriangleMeshShape>(
                                                       slot->meshShape.get(), toBullet(absolute(scale)));
    } else {
        Vec3 offset;
        // The new shape is made before anything is touched, so a refused scale leaves the collider
        // as it was.
        auto shape = makeConvexShape(slot->name, slot->shape, scale, offset);
        if (!shape) {
            Log::warning("Collider \"", slot->name, "\": the scale stays ", slot->scale);
            return;
        }
        // The old shape stays alive until its object has been replaced.
        std::swap(slot->shapeObject, shape);
        // Set before the rebuild, which places the object with it. position and rotation were
        // worked out with the old offset.
        slot->offset = offset;
        slot->scale = scale;
        s_->rebuildAt(id.index, position, rotation);
        return;
    }
    slot->scale = scale;
    s_->createObject(*slot, id.index, position, rotation);
    s_->setIgnoreChecks(*slot, true);
    if (slot->enabled) s_->addToWorld(*slot, id.index);
}

std::uint64_t PhysicsWorld::userValue(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr ? slot->user : 0;
}

// Events copy the value when a step is collected, so those already reported keep the old one.
void PhysicsWorld::setUserValue(ColliderId id, std::uint64_t value) {
    if (Slot* slot = s_->use(id, "setUserValue")) slot->user = value;
}

// A stale id gives an empty string that lives as long as the program. Otherwise the reference
// points into the slot, so copy it before creating or removing colliders.
const std::string& PhysicsWorld::name(ColliderId id) const {
    static const std::string none;
    const Slot* slot = s_->find(id);
    return slot != nullptr ? slot->name : none;
}

// ---- Poses ----

void PhysicsWorld::setPose(ColliderId id, Vec3 position, Quat rotation) {
    Slot* slot = s_->use(id, "setPose");
    if (slot == nullptr) return;
    // position is the owner's; the shape's centre offset is added here.
    const btTransform t = bulletTransform(position, rotation, slot->offset);
    btCollisionObject& object = *slot->object;
    object.setWorldTransform(t);
    if (slot->actsKinematic()) {
        // The interpolation pose stays where the last step left it: Bullet derives the kinematic
        // velocity from the two, which is what makes a moved body push others.
    } else {
        object.setInterpolationWorldTransform(t);
        // A sleeping body would otherwise hang at its new place. The velocity is left as it is.
        if (slot->isDynamic()) object.activate(true);
    }
    // Moves the bounding box at once, so that a ray cast before the next step finds the collider
    // at its new place.
    if (slot->inWorld) s_->world.updateSingleAabb(&object);
}

Vec3 PhysicsWorld::position(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr ? s_->positionOf(*slot) : Vec3{};
}

Quat PhysicsWorld::rotation(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr ? s_->rotationOf(*slot) : Quat{};
}

std::span<const BodyPose> PhysicsWorld::movedBodies() const { return s_->movedBodies; }

// ---- Rigid bodies ----

bool PhysicsWorld::addBody(ColliderId id, const BodyDef& def) {
    Slot* slot = s_->use(id, "addBody");
    if (slot == nullptr) return false;
    if (!positive(def.mass)) {
        Log::warning("Collider \"", slot->name, "\": body mass ", def.mass, " is not positive; the body is not added");
        return false;
    }
    // Bullet does not simulate triangle meshes as moving solids; they have no inertia to work
    // with.
    if (slot->isMesh() && !def.kinematic) {
        Log::warning("Collider \"", slot->name,
                     "\": a mesh collider can only carry a kinematic body; the body is not added");
        return false;
    }
    // Both are set before the rebuild, since createObject reads them to choose the kind of object.
    slot->hasBody = true;
    slot->body = def;
    s_->rebuild(id.index);
    return true;
}

void PhysicsWorld::removeBody(ColliderId id) {
    Slot* slot = s_->use(id, "removeBody");
    if (slot == nullptr || !slot->hasBody) return;
    // The rebuild then makes a static object at the pose the body had reached.
    slot->hasBody = false;
    s_->rebuild(id.index);
}

bool PhysicsWorld::hasBody(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr && slot->hasBody;
}

void PhysicsWorld::setKinematic(ColliderId id, bool kinematic) {
    Slot* slot = s_->use(id, "setKinematic");
    if (slot == nullptr) return;
    if (!slot->hasBody) {
        Log::warning("Collider \"", slot->name, "\": setKinematic without a rigid body");
        return;
    }
    // Setting the same value again returns here, so it does not stop a moving body.
    if (slot->body.kinematic == kinematic) return;
    if (slot->isMesh() && !kinematic) {
        Log::warning("Collider \"", slot->name, "\": a mesh collider's body must stay kinematic");
        return;
    }
    slot->body.kinematic = kinematic;
    s_->rebuild(id.index);
    // The body starts from rest after the switch. The slot pointer is still good, since a rebuild
    // replaces the Bullet object and not the slot.
    if (btRigidBody* rb = slot->rigid()) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->activate(true);
    }
}

// Gives the flag as set, not the behaviour: a trigger's body with the flag off is moved like a
// kinematic one and still returns false.
bool PhysicsWorld::isKinematic(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr && slot->hasBody && slot->body.kinematic;
}

// The mass from the definition, also while the body is kinematic and Bullet holds 0 for it.
float PhysicsWorld::mass(ColliderId id) const {
    const Slot* slot = s_->find(id);
    return slot != nullptr && slot->hasBody ? slot->body.mass : 0.0f;
}

namespace {
// Picks the body that forces and velocities may act on. A null slot was already logged by use, a
// missing body is logged here, and a kinematic body gives null without a word, so such calls
// quietly do nothing.
btRigidBody* dynamicBody(Slot* slot, const char* operation) {
    if (slot == nullptr) return nullptr;
    if (!slot->hasBody) {
        Log::warning("Collider \"", slot->name, "\": ", operation, " without a rigid body");
        return nullptr;
    }
    return slot->isDynamic() ? slot->rigid() : nullptr;
}
}  // namespace

void PhysicsWorld::addForce(ColliderId id, Vec3 force) {
    if (btRigidBody* rb = dynamicBody(s_->use(id, "addForce"), "addForce")) {
        // Bullet does not move a sleeping body, so it is woken before the force is added.
        rb->activate(true);
        // Adds up with other forces until the next step uses and clears them. 100 N on 2 kg over a
        // step of 0.02 s gives 1 m/s, before damping.
        rb->applyCentralForce(toBullet(force));
    }
}

void PhysicsWorld::addImpulse(ColliderId id, Vec3 impulse) {
    if (btRigidBody* rb = dynamicBody(s_->use(id, "addImpulse"), "addImpulse")) {
        rb->activate(true);
        // Changes the velocity at once, whatever the step length: 10 N s on 2 kg adds 5 m/s.
        rb->applyCentralImpulse(toBullet(impulse));
    }
}

// Unlike the setter, this also answers for a kinematic body. It gives zero without a body or for a
// stale id.
Vec3 PhysicsWorld::linearVelocity(ColliderId id) const {
    const Slot* slot = s_->find(id);
    const btRigidBody* rb = slot != nullptr ? slot->rigid() : nullptr;
    return rb != nullptr ? fromBullet(rb->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::setLinearVelocity(ColliderId id, Vec3 velocity) {
    if (btRigidBody* rb = dynamicBody(s_->use(id, "setLinearVelocity"), "setLinearVelocity")) {
        rb->activate(true);
        rb->setLinearVelocity(toBullet(velocity));
    }
}

Vec3 PhysicsWorld::angularVelocity(ColliderId id) const {
    const Slot* slot = s_->find(id);
    const btRigidBody* rb = slot != nullptr ? slot->rigid() : nullptr;
    return rb != nullptr ? fromBullet(rb->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::setAngularVelocity(ColliderId id, Vec3 radiansPerSecond) {
    if (btRigidBody* rb = dynamicBody(s_->use(id, "setAngularVelocity"), "setAngularVelocity")) {
        rb->activate(true);
        rb->setAngularVelocity(toBullet(radiansPerSecond));
    }
}

// ---- Ignored pairs ----

void PhysicsWorld::setIgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    // Both ids are looked up before either is tested, so two stale ids give two log lines.
    Slot* first = s_->use(a, "setIgnoreCollision");
    Slot* second = s_->use(b, "setIgnoreCollision");
    if (first == nullptr || second == nullptr || a == b) return;
    const bool listed = std::find(first->ignored.begin(), first->ignored.end(), b) != first->ignored.end();
    // Keeps each partner listed once, here and in Bullet's own lists, which do not check for
    // repeats.
    if (listed == ignore) return;
    if (ignore) {
        first->ignored.push_back(b);
        second->ignored.push_back(a);
    } else {
        std::erase(first->ignored, b);
        std::erase(second->ignored, a);
    }
    // Set on both objects because the pair filter asks both.
    first->object->setIgnoreCollisionCheck(second->object.get(), ignore);
    second->object->setIgnoreCollisionCheck(first->object.get(), ignore);
    // With one side out of the world there is no pair to drop or renew; the filter is asked when
    // it comes back.
    if (!first->inWorld || !second->inWorld) return;
    // A body asleep on the other one has to notice that its support is gone, or that the pair
    // counts again.
    first->object->activate(true);
    second->object->activate(true);
    if (ignore) {
        // The cached pair (and its contact points) would otherwise keep acting.
        s_->world.getPairCache()->removeOverlappingPair(first->object->getBroadphaseHandle(),
                                                        second->object->getBroadphaseHandle(), &s_->dispatcher);
    } else {
        // A pair is only offered when it first appears; make it appear again.
        s_->world.refreshBroadphaseProxy(first->object.get());
    }
}

bool PhysicsWorld::isIgnoringCollision(ColliderId a, ColliderId b) const {
    const Slot* first = s_->find(a);
    // Looking at one side is enough, because setIgnoreCollision and removeCollider keep the two
    // lists alike.
    return first != nullptr && s_->find(b) != nullptr &&
           std::find(first->ignored.begin(), first->ignored.end(), b) != first->ignored.end();
}

// ---- Events ----

std::span<const TriggerEvent> PhysicsWorld::triggerEvents() const { return s_->triggerEvents; }
// Like the other spans, a view of memory that the next step writes over; copy the events before
// stepping again.
std::span<const WorldCollisionEvent> PhysicsWorld::collisionEvents() const { return s_->collisionEvents; }

// ---- Ray casts ----

namespace {

// Decides before the exact shape test, so an unwanted collider costs little and cannot hide one
// behind it.
bool rayWants(const btBroadphaseProxy* proxy, const WorldRayOptions& options) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == nullptr) return false;
    if (!options.hitTriggers && !object->hasContactResponse()) return false;
    return options.ignore.isNull() || object->getUserIndex() != static_cast<int>(options.ignore.index);
}

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, const WorldRayOptions& options)
        : ClosestRayResultCallback(from, to), options_(options) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The base test compares groups and masks. Bullet's rays belong to the default group, the
        // one dynamic bodies use here, so static colliders are hit because their mask contains it.
        return RayResultCallback::needsCollision(proxy) && rayWants(proxy, options_);
    }
    const WorldRayOptions& options_;
};

// Every collider along the ray, the nearest point of each. Bullet reports a mesh once per
// triangle crossed, one object after another, so a repeat is always the last entry.
struct AllRays final : btCollisionWorld::RayResultCallback {
    AllRays(const btVector3& from, const btVector3& to, const WorldRayOptions& options, std::vector<WorldRayHit>& hits,
            float length, const std::vector<Slot>& slots)
        : from_(from), to_(to), options_(options), hits_(hits), length_(length), slots_(slots) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && rayWants(proxy, options_);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        m_collisionObject = result.m_collisionObject;
        const auto index = static_cast<std::uint32_t>(result.m_collisionObject->getUserIndex());
        // An object left at user index -1 turns into a huge unsigned number and is skipped here.
        if (index >= slots_.size()) return m_closestHitFraction;
        // Bullet may give the normal in the object's own space; the object's rotation then brings
        // it into the world.
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        WorldRayHit hit;
        hit.collider = {index, slots_[index].generation};
        hit.userValue = slots_[index].user;
        hit.point = fromBullet(from_.lerp(to_, result.m_hitFraction));
        hit.normal = fromBullet(normal).normalized();
        // The fraction runs from 0 at the start to 1 at the end: 0.25 of a 20 m ray is 5 m.
        hit.distance = result.m_hitFraction * length_;
        if (!hits_.empty() && hits_.back().collider == hit.collider) {
            if (hit.distance < hits_.back().distance) hits_.back() = hit;
        } else {
            hits_.push_back(hit);
        }
        // Bullet cuts the ray off at the value returned. The fraction is not lowered on a hit, so
        // colliders further away are still reported.
        return m_closestHitFraction;  // keep going: we want them all
    }
    btVector3 from_, to_;
    const WorldRayOptions& options_;
    std::vector<WorldRayHit>& hits_;
    float length_;
    const std::vector<Slot>& slots_;
};

}  // namespace

std::optional<WorldRayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                 const WorldRayOptions& options) const {
    const float length = direction.length();
    // Written as a negation so that a NaN length is refused too.
    if (!(length > 1e-8f)) {
        Log::warning("Physics: ray cast with a zero direction from ", origin, " refused");
        return std::nullopt;
    }
    if (!positive(maxDistance)) return std::nullopt;
    const btVector3 from = toBullet(origin);
    // Dividing by the length makes maxDistance count in metres for any direction: (0, 0, 4) with
    // 10 m is scaled by 2.5 to (0, 0, 10).
    const btVector3 to = toBullet(origin + direction * (maxDistance / length));
    ClosestRay callback(from, to, options);
    s_->world.rayTest(from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(callback.m_collisionObject->getUserIndex());
    if (index >= s_->slots.size()) return std::nullopt;
    WorldRayHit hit;
    hit.collider = s_->idOf(index);
    hit.userValue = s_->slots[index].user;
    hit.point = fromBullet(callback.m_hitPointWorld);
    hit.normal = fromBullet(callback.m_hitNormalWorld).normalized();
    hit.distance = callback.m_closestHitFraction * maxDistance;
    return hit;
}

std::size_t PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<WorldRayHit>& hits,
                                     const WorldRayOptions& options) const {
    // Cleared before the checks, so a refused ray leaves no hits of an earlier query behind.
    hits.clear();
    const float length = direction.length();
    if (!(length > 1e-8f)) {
        Log::warning("Physics: ray cast with a zero direction from ", origin, " refused");
        return 0;
    }
    if (!positive(maxDistance)) return 0;
    const btVector3 from = toBullet(origin);
    const btVector3 to = toBullet(origin + direction * (maxDistance / length));
    AllRays callback(from, to, options, hits, maxDistance, s_->slots);
    s_->world.rayTest(from, to, callback);
    // Bullet reports hits in the order its tree is searched, not by distance. Equal distances fall
    // back to the id, so the result does not depend on that search.
    std::sort(hits.begin(), hits.end(), [](const WorldRayHit& l, const WorldRayHit& r) {
        return l.distance != r.distance ? l.distance < r.distance : l.collider < r.collider;
    });
    return hits.size();
}

// ---- Bullet underneath ----

btDiscreteDynamicsWorld& PhysicsWorld::nativeWorld() { return s_->world; }

// Null for a stale id, without a log line. Do not keep the pointer: addBody, removeBody,
// setKinematic, setScale and, with a body, setTrigger replace the object.
btCollisionObject* PhysicsWorld::nativeObject(ColliderId id) {
    Slot* slot = s_->find(id);
    return slot != nullptr ? slot->object.get() : nullptr;
}

}  // namespace cb
