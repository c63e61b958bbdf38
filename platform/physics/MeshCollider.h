#pragma once
// A static triangle mesh collider (walls, floors, ramps of a level): registered as "MeshCollider"
// with fields "vertices" (list of vec3, object space), "triangles" (list of int, three vertex
// indices per triangle) and "isTrigger".
//
// - A mesh never carries a dynamic body: a Rigidbody on its object is refused by the world with a
//   log line, and the mesh stays static.
// - No triangles, a count that is not a multiple of three, or an index outside the vertices logs
//   one line naming the object, and the collider does nothing.

#include "platform/physics/Collider.h"

#include <vector>

namespace cb {

class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);

protected:
    bool makeShape(ColliderShape& out) override;
    Vec3 localCentre() const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    std::vector<std::uint32_t> indices_;  // the world's form of triangles_, kept while it copies
    static const bool registered_;
};

}  // namespace cb
