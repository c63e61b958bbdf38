#pragma once
// Walkable geometry gathered for a navigation mesh build: world-space triangles.
//
// - A triangle's front face is the side that cross(b - a, c - a) points to; only triangles whose
//   front faces up (within the mesh's slope limit) are walkable, every other triangle only blocks.
// - Indices given to addTriangles count from the start of the vertices passed with them. A bad
//   index (outside those vertices, or a list whose length is not a multiple of 3) is kept as a
//   problem that makes the build fail with a message; nothing is dropped silently.
// - Boxes are closed solids with outward faces: the top is floor, the sides are walls.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace cb {

class NavGeometry {
public:
    void addTriangles(std::span<const Vec3> vertices, std::span<const int> indices);
    void addTriangle(Vec3 a, Vec3 b, Vec3 c);
    // `size` is the full size along the box's own axes, `rotation` turns it about its centre.
    void addBox(Vec3 center, Vec3 size, Quat rotation = Quat::identity());
    void clear();

    const std::vector<Vec3>& vertices() const { return vertices_; }
    // Three a triangle; -1 marks an index that was out of range when it was added.
    const std::vector<int>& indices() const { return indices_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }
    bool empty() const { return indices_.empty(); }

    // The first problem met while adding, empty when there was none.
    const std::string& problem() const { return problem_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::string problem_;
};

}  // namespace cb
