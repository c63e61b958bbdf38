#include "platform/kits/fps/NpcSight.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"

namespace cb {

namespace {
bool within(const SceneObject& object, const SceneObject& root) {
    return &object == &root || object.isDescendantOf(root);
}
}  // namespace

bool NpcSight::clear(Engine& engine, const SceneObject& looker, Vec3 from, const SceneObject& target, Vec3 to,
                     std::vector<RaycastHit>& scratch) {
    const Vec3 line = to - from;
    const float length = line.length();
    if (length < 1e-4f) return true;
    RaycastOptions options;
    options.hitTriggers = true;
    // A little past the aim point, so that the target's own collider is met even when the aim
    // point lies on its surface.
    PhysicsSystem::of(engine).raycastAll(from, line, length + 0.25f, scratch, options);
    for (const RaycastHit& hit : scratch) {
        const SceneObject& owner = hit.collider->object();
        if (within(owner, looker)) continue;
        if (within(owner, target)) return true;
        if (hit.collider->trigger()) continue;
        if (hit.distance >= length) return true;
        return false;
    }
    return true;
}

}  // namespace cb
