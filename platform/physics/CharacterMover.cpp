#include "platform/physics/CharacterMover.h"

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace cb {

namespace {

constexpr int kNoSelf = -1;

bool blocks(const btCollisionObject* object, int self) {
    return object != nullptr && object->hasContactResponse() && object->getUserIndex() != self;
}

// The first solid surface met along the sweep. Surfaces the capsule is leaving or sliding along
// (normal not against the motion) do not block: a capsule standing on a floor walks along it.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, int self)
        : ClosestConvexResultCallback(from, to), motion_(to - from), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) &&
               blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        if (normal.dot(motion_) >= -1e-6f * motion_.length()) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    btVector3 motion_;
    int self_;
};

// The deepest overlap of the probe with a solid collider, and the way out of it.
struct DeepestContact final : btCollisionWorld::ContactResultCallback {
    DeepestContact(const btCollisionObject* probe, int self) : probe_(probe), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), self_);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float distance = point.getDistance();
        if (distance < depth_) {
            depth_ = distance;
            // Bullet's normal points from the second object towards the first.
            way_ = first->getCollisionObject() == probe_ ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        }
        return 0;
    }

    const btCollisionObject* probe_;
    int self_;
    float depth_ = 0.0f;
    btVector3 way_{0, 0, 0};
};

}  // namespace

CharacterMover::CharacterMover(PhysicsWorld& world, std::string_view name, Vec3 position)
    : CharacterMover(world, name, position, Settings{}) {}

CharacterMover::CharacterMover(PhysicsWorld& world, std::string_view name, Vec3 position, const Settings& settings)
    : world_(world), settings_(settings), position_(position) {
    settings_.stepOffset = std::max(0.0f, settings_.stepOffset);
    settings_.skinWidth = std::max(0.001f, settings_.skinWidth);
    minGroundNormalY_ = std::cos(std::clamp(settings_.maxSlopeDegrees, 0.0f, 89.0f) * kDegToRad);

    ColliderDef def;
    def.shape = CapsuleShape{settings_.centre, settings_.radius, settings_.height};
    def.position = position;
    def.userValue = settings_.userValue;
    collider_ = world_.createCollider(name, def);
    if (collider_.isNull()) return;
    BodyDef body;
    body.kinematic = true;
    world_.addBody(collider_, body);

    const float cylinder = std::max(0.0f, settings_.height - 2.0f * settings_.radius);
    shape_ = std::make_unique<btCapsuleShape>(settings_.radius, cylinder);
    probe_ = std::make_unique<btCollisionObject>();
    probe_->setCollisionShape(shape_.get());
    probe_->setUserIndex(kNoSelf);
}

CharacterMover::~CharacterMover() {
    if (world_.isValid(collider_)) world_.removeCollider(collider_);
}

bool CharacterMover::isValid() const { return world_.isValid(collider_); }

void CharacterMover::setPosition(Vec3 position) {
    position_ = position;
    verticalSpeed_ = 0.0f;
    grounded_ = false;
    if (isValid()) world_.setPose(collider_, position_, Quat::identity());
}

// Casts the capsule a skin further than asked, so that it stops a skin short of what it meets
// even when the contact falls right at the end of the motion.
CharacterMover::SweepHit CharacterMover::sweep(Vec3 from, Vec3 motion) const {
    const float length = motion.length();
    SweepHit result;
    result.distance = length;
    if (length < 1e-6f) return result;
    const Vec3 direction = motion / length;
    const btTransform start(btQuaternion::getIdentity(), toBullet(from));
    const btTransform end(btQuaternion::getIdentity(), toBullet(from + direction * (length + settings_.skinWidth)));
    SweepCallback callback(start.getOrigin(), end.getOrigin(), static_cast<int>(collider_.index));
    world_.nativeWorld().convexSweepTest(shape_.get(), start, end, callback);
    if (!callback.hasHit()) return result;
    result.hit = true;
    result.distance =
        std::clamp(callback.m_closestHitFraction * (length + settings_.skinWidth) - settings_.skinWidth, 0.0f, length);
    result.normal = fromBullet(callback.m_hitNormalWorld).normalized();
    return result;
}

// Pushes the capsule out of anything it was left inside (a door closing on it, a teleport).
void CharacterMover::recover(Vec3& centre) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        probe_->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBullet(centre)));
        DeepestContact callback(probe_.get(), static_cast<int>(collider_.index));
        world_.nativeWorld().contactTest(probe_.get(), callback);
        if (callback.depth_ >= 0.0f) return;
        centre += fromBullet(callback.way_).normalized() * (-callback.depth_ + 0.001f);
    }
}

void CharacterMover::slide(Vec3& centre, Vec3 motion, Contacts& contacts) const {
    Vec3 remaining = motion;
    for (int pass = 0; pass < 4 && remaining.lengthSquared() > 1e-12f; ++pass) {
        const SweepHit hit = sweep(centre, remaining);
        const Vec3 direction = remaining.normalized();
        centre += direction * hit.distance;
        if (!hit.hit) return;
        remaining -= direction * hit.distance;
        if (hit.normal.y >= minGroundNormalY_) {
            // Walkable: follow the slope up.
            remaining -= hit.normal * dot(remaining, hit.normal);
            contacts.below = true;
        } else {
            // A wall: keep what runs along it, level.
            const Vec3 across = Vec3{hit.normal.x, 0.0f, hit.normal.z}.normalized();
            contacts.sides = true;
            if (across.lengthSquared() < 0.5f) return;
            remaining -= across * dot(remaining, across);
        }
    }
}

CharacterMover::Contacts CharacterMover::move(Vec3 displacement, float dt) {
    Contacts contacts;
    if (!isValid() || !world_.isEnabled(collider_)) return contacts;
    if (!(dt >= 0.0f)) dt = 0.0f;

    Vec3 centre = position_ + settings_.centre;
    recover(centre);

    const bool wasGrounded = grounded_;
    if (wasGrounded && verticalSpeed_ < 0.0f) verticalSpeed_ = 0.0f;
    verticalSpeed_ += settings_.gravity * dt;
    const Vec3 along{displacement.x, 0.0f, displacement.z};
    const float vertical = displacement.y + verticalSpeed_ * dt;
    const bool walking = along.lengthSquared() > 1e-12f;

    // Up: a jump, and the lift that lets a walk climb a ledge.
    const float lift = wasGrounded && walking ? settings_.stepOffset : 0.0f;
    const float rise = std::max(0.0f, vertical);
    float raised = 0.0f;
    if (lift + rise > 0.0f) {
        const SweepHit hit = sweep(centre, Vec3::up() * (lift + rise));
        raised = hit.distance;
        centre.y += raised;
        if (hit.hit && rise > 0.0f) {
            contacts.above = true;
            verticalSpeed_ = std::min(verticalSpeed_, 0.0f);
        }
    }

    slide(centre, along, contacts);

    // Down: undo the lift and fall; when walking on the ground, reach for it a step further so
    // that walking down a kerb keeps the feet on it. Steep surfaces met on the way are slid down.
    const float undo = std::min(lift, raised);
    const float fall = std::max(0.0f, -vertical);
    const float snap = wasGrounded && vertical <= 0.0f ? settings_.stepOffset : 0.0f;
    grounded_ = false;
    Vec3 remaining = Vec3::up() * -(undo + fall + snap);
    for (int pass = 0; pass < 3 && remaining.y < -1e-6f; ++pass) {
        const SweepHit hit = sweep(centre, remaining);
        if (!hit.hit) {
            // Nothing within reach: the snap was not needed, the character is in the air.
            centre += pass == 0 ? Vec3::up() * -(undo + fall) : remaining;
            break;
        }
        const Vec3 direction = remaining.normalized();
        centre += direction * hit.distance;
        if (hit.normal.y >= minGroundNormalY_) {
            grounded_ = true;
            contacts.below = true;
            verticalSpeed_ = std::max(verticalSpeed_, 0.0f);
            break;
        }
        contacts.sides = true;
        remaining -= direction * hit.distance;
        remaining -= hit.normal * dot(remaining, hit.normal);
    }

    position_ = centre - settings_.centre;
    world_.setPose(collider_, position_, Quat::identity());
    return contacts;
}

}  // namespace cb
