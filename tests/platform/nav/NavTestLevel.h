#pragma once
// A small level for navigation tests: boxes for floors and walls, a mesh cut from them, a crowd on
// it, and time driven explicitly in 1/60 s frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace cb::test {

struct NavBox {
    Vec3 center;
    Vec3 size;
};

// A 30 x 30 m floor whose top is at y = 0.
inline NavBox floorBox(float side = 30.0f) { return {{0.0f, -0.5f, 0.0f}, {side, 1.0f, side}}; }
// A 3 m high wall standing on the floor, from x = -halfLength to +halfLength across z = 0.
inline NavBox wallAcrossZ(float halfLength) { return {{0.0f, 1.5f, 0.0f}, {2.0f * halfLength, 3.0f, 1.0f}}; }

// Distance in the ground plane from a point to a box's footprint; 0 inside it.
inline float footprintDistance(Vec3 p, Vec3 center, Vec3 size) {
    const float dx = std::max(std::fabs(p.x - center.x) - size.x * 0.5f, 0.0f);
    const float dz = std::max(std::fabs(p.z - center.z) - size.z * 0.5f, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

// True when the ground-plane segment a-b passes through the box's footprint.
inline bool legCrossesFootprint(Vec3 a, Vec3 b, Vec3 center, Vec3 size) {
    constexpr int kSteps = 200;
    for (int i = 0; i <= kSteps; ++i) {
        const Vec3 p = lerp(a, b, static_cast<float>(i) / kSteps);
        if (footprintDistance(p, center, size) == 0.0f) return true;
    }
    return false;
}

inline float groundDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavTestLevel {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit NavTestLevel(std::initializer_list<NavBox> boxes, const NavMeshSettings& settings = {}) {
        NavGeometry geometry;
        for (const NavBox& box : boxes) geometry.addBox(box.center, box.size);
        NavMeshBuildResult built = NavMesh::build(geometry, settings, "test level");
        if (!built) ADD_FAILURE() << "the test level did not build: " << built.message;
        mesh_ = std::move(built.mesh);
        crowd_ = std::make_unique<NavCrowd>(mesh_.get());
    }

    NavMesh& mesh() { return *mesh_; }
    NavCrowd& crowd() { return *crowd_; }

    // Runs frames for `seconds`; `each` sees every frame's end and may stop the run by returning false.
    void simulate(float seconds, const std::function<bool()>& each = {}) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            crowd_->update(kFrame);
            if (each && !each()) return;
        }
    }

    // Runs until the agent has arrived, at most `seconds`; true when it did.
    bool runUntilArrived(NavAgentId agent, float seconds, const std::function<void()>& each = {}) {
        bool arrived = false;
        simulate(seconds, [&] {
            if (each) each();
            arrived = crowd_->hasArrived(agent);
            return !arrived;
        });
        return arrived;
    }

private:
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
};

}  // namespace cb::test
