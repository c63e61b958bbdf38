#pragma once
// Navigation of the loaded scene: its mesh, cut when the scene is activated, and the crowd that
// moves its NavMeshAgent components, once a frame.
//
// The mesh:
// - Cut with Recast at sceneActivated from the scene's walkable geometry (NavSceneGeometry says
//   what counts: solid, enabled box and mesh colliders of active objects that carry no body,
//   agent or obstacle). The first active NavMeshSurface of the scene gives the settings and may
//   limit the geometry to its own subtree.
// - Only scenes that have navigation components (agents, obstacles or a surface, active or not)
//   are cut at activation; any other scene is cut the first time an agent or obstacle joins, so a
//   menu never pays for (or logs about) a mesh it does not use. rebuild() cuts the loaded scene
//   again at once (a level built in code).
// - A mesh that cannot be built gives one warning line naming the scene, and the game goes on:
//   agents stay where they are, every destination is refused without further lines, queries
//   give zero values. The mesh and its agents go with their scene: after a reload the new scene
//   gets a fresh mesh and crowd, and no agent of the old one is left.
//
// The frame (EngineSystem::frameTick, right after the tick pass, with the game delta):
// 1. obstacles follow their objects;
// 2. an agent whose object was moved by something else since the last frame (a script's
//    teleport) is warped there;
// 3. the crowd moves every agent by the game delta (none while paused);
// 4. each agent's object takes its agent's position and, while it moves, turns towards its
//    velocity.
// A steady frame allocates nothing; only joined agents and obstacles are visited.
//
// Made on first use by NavigationSystem::of(engine), which provides it as the engine's service
// and adds it to the engine's systems. Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace cb {

class Engine;
class Scene;
class NavMeshAgent;
class NavMeshObstacle;

class NavigationSystem final : public EngineSystem {
public:
    // The engine's navigation system, made, provided and added to the frame on first use.
    static NavigationSystem& of(Engine& engine);

    explicit NavigationSystem(Engine& engine);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // --- The loaded scene's mesh ---
    // Null before the scene was cut and when its mesh could not be built.
    NavMesh* mesh() { return mesh_.get(); }
    NavCrowd* crowd() { return crowd_.get(); }
    // Cuts the loaded scene again now; agents and obstacles rejoin where their objects stand
    // (their destinations are dropped). False when no mesh could be built.
    bool rebuild();
    // Cuts the loaded scene if that is still due; true when it has a mesh.
    bool ensureMesh();
    // How many times a mesh was cut (built or failed), for tests.
    int buildCount() const { return buildCount_; }
    std::size_t agentCount() const { return agents_.size(); }
    std::size_t obstacleCount() const { return obstacles_.size(); }
    // The crowd each scene gets: 128 agents (walkers and avoided obstacles), radius up to 2 m.
    static NavCrowdSettings crowdSettings();

    // --- EngineSystem ---
    void frameTick(double dt) override;
    void sceneActivated(Scene& scene) override;
    void sceneTearingDown(Scene& scene) override;

    // --- Component bookkeeping: enabled components on active objects join, and leave when
    // disabled or destroyed. Joining twice or leaving without having joined does nothing. ---
    void join(NavMeshAgent& agent);
    void leave(NavMeshAgent& agent);
    void join(NavMeshObstacle& obstacle);
    void leave(NavMeshObstacle& obstacle);

private:
    void build(Scene& scene);
    void drop();
    static bool hasNavigationComponents(const Scene& scene);

    Engine& engine_;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    bool due_ = true;  // the loaded scene has not been cut yet
    int buildCount_ = 0;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;
};

}  // namespace cb
