/*
 * Turns a signed triangle list into the unsigned spans the world builds its mesh from, refusing
 * negative indices before they are cast.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>

namespace cb {

const bool MeshCollider::registered_ = registerClass<MeshCollider>("MeshCollider", [](auto& c) {
    describeFields(c, false, [](auto& own) {
        own.field("vertices", &MeshCollider::vertices_).field("triangles", &MeshCollider::triangles_);
    });
});

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    shapeChanged();
}

bool MeshCollider::makeShape(ColliderShape& out) {
    // A member rather than a local, because MeshShape holds only spans, which must still be
    // readable when createCollider copies them after this returns.
    indices_.clear();
    indices_.reserve(triangles_.size());
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
        // Cast unchecked, -1 would become 4294967295 and a later log line could not show the value
        // as written.
        if (triangles_[i] < 0) {
            Log::warning("MeshCollider on ", object().path(), ": triangles[", i, "] is ", triangles_[i],
                         ", a negative index; the collider is not created");
            return false;
        }
        indices_.push_back(static_cast<std::uint32_t>(triangles_[i]));
    }
    // The rest (whole triangles, indices past the vertices) the world checks and names.
    out = MeshShape{vertices_, indices_};
    return true;
}

Vec3 MeshCollider::localCentre() const {
    if (vertices_.empty()) return {};
    Vec3 low = vertices_.front(), high = vertices_.front();
    for (Vec3 v : vertices_) {
        low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
        high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    // The middle of the bounding box, not the average vertex: x values 0, 0 and 4 give 2.
    return (low + high) * 0.5f;
}

}  // namespace cb
