#pragma once
// "NavMeshObstacle": a volume that navigation agents keep away from, following its object.
//
// Fields: "shape" "box" (default) or "cylinder" ("capsule" reads as a cylinder); "center"
// (object space, default 0), "size" (a box's full size, default 1 x 1 x 1), "radius" and "height"
// (a cylinder's, default 0.5 and 2), all scaled by the object's scale; "carve" (default false).
//
// - Carving (carve true): the volume is cut out of the mesh, widened by the mesh's agent radius,
//   so paths go round it; re-cut when it moves more than the mesh's move threshold. For doors,
//   crates, parked vehicles: things that stand still most of the time.
// - Not carving: agents steer round it as round another agent whose radius is the cylinder's
//   radius (or half the box's larger side), without planning round it. Cheap to move every frame:
//   for the player and other walkers.
// - The enabled flag is the obstacle's: it takes effect when the component is enabled on an
//   active object and goes when it is disabled, deactivated or destroyed.
// - A box turns with its object's yaw only (navigation volumes stand upright).
// - An unknown shape logs one line naming the object at creation and is taken as a box.
// - In a scene without a mesh it does nothing.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavAgentId.h"
#include "platform/nav/NavObstacleId.h"
#include "platform/nav/NavObstacleShape.h"

namespace cb {

class NavCrowd;
class NavMesh;
class NavigationSystem;

class NavMeshObstacle : public Component {
public:
    bool carving() const { return carve_; }
    // Takes effect at the next frame (or when the component is next enabled).
    void setCarving(bool carve) { carve_ = carve; }
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center) { center_ = center; }
    Vec3 size() const { return size_; }
    void setSize(Vec3 size) { size_ = size; }
    NavObstacleShape::Kind kind() const { return kind_; }
    // The world volume as it stands now.
    NavObstacleShape worldShape() const;

    // --- Hooks ---
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    // --- NavigationSystem bookkeeping ---
    void enterMesh(NavMesh* mesh, NavCrowd* crowd);
    void leaveMesh();
    // Once a frame before the crowd moves.
    void follow();

private:
    void readShape();
    float avoidanceRadius(const NavObstacleShape& shape) const;

    std::string shape_ = "box";
    Vec3 center_{};
    Vec3 size_{1.0f, 1.0f, 1.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool carve_ = false;

    NavObstacleShape::Kind kind_ = NavObstacleShape::Kind::Box;
    NavigationSystem* system_ = nullptr;
    NavMesh* mesh_ = nullptr;
    NavCrowd* crowd_ = nullptr;
    NavObstacleId carved_{};  // while carving
    NavAgentId avoided_{};    // while not carving: a still agent the others steer round
    bool carvedAs_ = false;   // which way it is in the mesh
    NavObstacleShape pushed_{};
    static const bool registered_;
};

}  // namespace cb
