#include "platform/nav/NavGeometry.h"

#include <array>

#include "platform/core/Log.h"

namespace cb {

void NavGeometry::addTriangles(std::span<const Vec3> vertices, std::span<const int> indices) {
    const int base = static_cast<int>(vertices_.size());
    const int count = static_cast<int>(vertices.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());

    const std::size_t whole = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < whole; ++i) {
        const int index = indices[i];
        if (index < 0 || index >= count) {
            if (problem_.empty())
                problem_ = Log::concat("triangle index ", i, " is ", index, " but only ", count,
                                       " vertices were given with it");
            indices_.push_back(-1);
        } else {
            indices_.push_back(base + index);
        }
    }
    if (whole != indices.size() && problem_.empty())
        problem_ = Log::concat(indices.size(), " triangle indices is not a whole number of triangles");
}

void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c) {
    const std::array<Vec3, 3> corners{a, b, c};
    const std::array<int, 3> order{0, 1, 2};
    addTriangles(corners, order);
}

void NavGeometry::addBox(Vec3 center, Vec3 size, Quat rotation) {
    const Vec3 h = size * 0.5f;
    // Corner i has x = +h.x when bit 0 is set, y when bit 1, z when bit 2.
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        corners[static_cast<std::size_t>(i)] = center + rotation * local;
    }
    // Each face wound so that cross(b - a, c - a) points out of the box.
    static constexpr std::array<int, 36> faces{
        2, 6, 7, 2, 7, 3,  // top (+y)
        0, 1, 5, 0, 5, 4,  // bottom (-y)
        1, 3, 7, 1, 7, 5,  // +x
        0, 4, 6, 0, 6, 2,  // -x
        4, 5, 7, 4, 7, 6,  // +z
        0, 2, 3, 0, 3, 1,  // -z
    };
    addTriangles(corners, faces);
}

void NavGeometry::clear() {
    vertices_.clear();
    indices_.clear();
    problem_.clear();
}

}  // namespace cb
