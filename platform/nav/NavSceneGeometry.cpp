/*
 * Collects a scene's solid box and mesh colliders as world-space geometry for cutting the
 * navigation mesh. gather first looks for the surface whose settings apply, then walks either that
 * surface's subtree or all the roots; visit descends depth first and hands each collider to the
 * adder for its type, which applies the object's transform. Other collider types are passed over,
 * and without an enabled surface the result keeps its default settings.
 */
#include "platform/nav/NavSceneGeometry.h"

#include <cmath>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"

namespace cb {
namespace {

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Something that moves, or is navigated round by other means, keeps its colliders (and those of
// everything below it) out of the mesh.
bool keepsOut(const SceneObject& o) {
    return o.getComponent<Rigidbody>() || o.getComponent<NavMeshAgent>() || o.getComponent<NavMeshObstacle>();
}

void addBox(const BoxCollider& box, NavGeometry& out) {
    const Transform& t = box.transform();
    const Vec3 scale = absolute(t.lossyScale());
    const Vec3 size{box.size().x * scale.x, box.size().y * scale.y, box.size().z * scale.z};
    // The negated test refuses a NaN size along with zero, since every ordered comparison with NaN
    // is false.
    if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) return;  // refused by the physics too, which said so
    out.addBox(t.transformPoint(box.center()), size, t.rotation());
}

bool addMesh(const MeshCollider& mesh, NavGeometry& out) {
    const std::vector<Vec3>& local = mesh.vertices();
    const std::vector<int>& triangles = mesh.triangles();
    // A broken mesh does nothing in the physics either (it logged why); leave it out here too.
    if (triangles.empty() || triangles.size() % 3 != 0) return false;
    // Every index is checked before anything is added, so a bad mesh contributes no triangles at
    // all; with 3 vertices, index 3 is already out. The sign is tested before the cast, which
    // would turn a negative into a huge value.
    for (int index : triangles)
        if (index < 0 || static_cast<std::size_t>(index) >= local.size()) return false;
    std::vector<Vec3> world;
    world.reserve(local.size());
    for (Vec3 v : local) world.push_back(mesh.transform().transformPoint(v));
    out.addTriangles(world, triangles);
    return true;
}

void visit(const SceneObject& o, NavSceneGeometry& out) {
    // Returning before the child loop is what drops the whole branch, not just this object.
    if (!o.activeInHierarchy() || o.destroyPending() || keepsOut(o)) return;
    for (const auto& component : o.components()) {
        const auto* collider = dynamic_cast<const Collider*>(component.get());
        if (collider == nullptr || !collider->enabled() || collider->trigger() || collider->destroyPending()) continue;
        if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
            addBox(*box, out.geometry);
            ++out.colliders;
        } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(collider)) {
            if (addMesh(*mesh, out.geometry)) ++out.colliders;
        }
    }
    for (const SceneObject* child : o.children()) visit(*child, out);
}

}  // namespace

NavSceneGeometry NavSceneGeometry::gather(const Scene& scene) {
    NavSceneGeometry out;
    const NavMeshSurface* surface = nullptr;
    // The callback returns true to go on and false to stop, so the first enabled surface wins.
    scene.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() || o.destroyPending()) return true;
        std::vector<NavMeshSurface*> found;
        o.getComponents(found);
        for (const NavMeshSurface* s : found)
            if (s->enabled()) {
                surface = s;
                return false;
            }
        return true;
    });
    if (surface) out.settings = surface->settings();

    if (surface && surface->childrenOnly()) {
        visit(surface->object(), out);
    } else {
        for (const SceneObject* root : scene.roots()) visit(*root, out);
    }
    return out;
}

}  // namespace cb
