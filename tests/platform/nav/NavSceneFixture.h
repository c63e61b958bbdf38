#pragma once
// Scenes for the navigation components, written as scene files the way a level author would: a
// test world whose content (build list plus one file per scene) is written for the test.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationSystem.h"
#include "tests/support/TestWorld.h"

namespace cb::test {

// A 30 x 30 m floor whose top is at y = 0, and a 16 m wall across z = 0 that a walker from
// z = -5 to z = 5 has to go round.
inline const char* kFloor = R"J({"name": "Floor", "position": [0, -0.5, 0],
  "components": [{"class": "BoxCollider", "size": [30, 1, 30]}]})J";
inline const char* kWall = R"J({"name": "Wall", "position": [0, 1.5, 0],
  "components": [{"class": "BoxCollider", "size": [16, 3, 1]}]})J";
inline const Vec3 kWallCenter{0, 1.5f, 0};
inline const Vec3 kWallSize{16, 3, 1};
inline const Vec3 kStart{0, 0, -5};
inline const Vec3 kGoal{0, 0, 5};

inline std::string guard(const std::string& fields = "", Vec3 at = kStart) {
    return R"J({"name": "Guard", "position": [)J" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
           std::to_string(at.z) + R"J(], "components": [{"class": "NavMeshAgent")J" +
           (fields.empty() ? "" : ", " + fields) + "}]}";
}

inline float groundDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance in the ground plane from a point to a box's footprint; 0 inside it.
inline float footprintDistance(Vec3 p, Vec3 center, Vec3 size) {
    const float dx = std::max(std::fabs(p.x - center.x) - size.x * 0.5f, 0.0f);
    const float dz = std::max(std::fabs(p.z - center.z) - size.z * 0.5f, 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

// A test world of the scenes given, in the build list by name, none loaded until load() is called.
class NavSceneFixture : public TestWorld {
public:
    using Scenes = std::map<std::string, std::string>;  // scene name -> JSON list of its objects

    explicit NavSceneFixture(const Scenes& scenes)
        : TestWorld(sceneFiles(std::vector<SceneText>(scenes.begin(), scenes.end()))) {}

    NavMeshAgent* agent(const std::string& path = "/Guard") { return component<NavMeshAgent>(path); }
    NavigationSystem& navigation() { return NavigationSystem::of(engine); }

    // The older spelling of run(Seconds{s}, each), kept for tests written against it.
    using TestWorld::run;
    template <typename... Each> double run(double seconds, Each&&... each) {
        return run(Seconds{seconds}, std::forward<Each>(each)...);
    }

    // Runs until the agent has arrived, at most `seconds`; true when it did.
    bool runUntilArrived(NavMeshAgent& agent, double seconds, const std::function<void()>& each = {}) {
        bool arrived = false;
        run(Seconds{seconds}, [&] {
            if (each) each();
            arrived = agent.hasArrived();
            return !arrived;
        });
        return arrived;
    }
};

inline std::string objects(std::initializer_list<std::string> list) { return TestWorld::list(list); }

}  // namespace cb::test
