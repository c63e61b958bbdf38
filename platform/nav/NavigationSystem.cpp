#include "platform/nav/NavigationSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavSceneGeometry.h"

namespace cb {

NavCrowdSettings NavigationSystem::crowdSettings() {
    // Room for every fighter, walker and avoided obstacle of a level.
    NavCrowdSettings s;
    s.maxAgents = 128;
    s.maxAgentRadius = 2.0f;
    return s;
}

NavigationSystem& NavigationSystem::of(Engine& engine) {
    if (NavigationSystem* found = engine.service<NavigationSystem>()) return *found;
    NavigationSystem& made = engine.provide(std::make_shared<NavigationSystem>(engine));
    engine.addSystem(made);
    return made;
}

NavigationSystem::NavigationSystem(Engine& engine) : engine_(engine) {
    agents_.reserve(64);
    obstacles_.reserve(16);
}

NavigationSystem::~NavigationSystem() {
    // The engine drops its services after its scene, but a test may drop the system first.
    for (NavMeshAgent* agent : agents_) agent->leaveCrowd();
    for (NavMeshObstacle* obstacle : obstacles_) obstacle->leaveMesh();
}

// --- The mesh ---

bool NavigationSystem::hasNavigationComponents(const Scene& scene) {
    bool found = false;
    scene.forEachObject([&](SceneObject& o) {
        found = o.getComponent<NavMeshAgent>() || o.getComponent<NavMeshObstacle>() || o.getComponent<NavMeshSurface>();
        return !found;
    });
    return found;
}

void NavigationSystem::drop() {
    for (NavMeshAgent* agent : agents_) agent->leaveCrowd();
    for (NavMeshObstacle* obstacle : obstacles_) obstacle->leaveMesh();
    crowd_.reset();
    mesh_.reset();
}

void NavigationSystem::build(Scene& scene) {
    drop();
    due_ = false;
    ++buildCount_;

    const NavSceneGeometry gathered = NavSceneGeometry::gather(scene);
    const std::string source = scene.name().empty() ? std::string("unnamed scene") : scene.name();
    NavMeshBuildResult built = NavMesh::build(gathered.geometry, gathered.settings, source);
    if (!built) return;  // NavMesh::build has logged the one line naming the scene
    mesh_ = std::move(built.mesh);
    crowd_ = std::make_unique<NavCrowd>(mesh_.get(), crowdSettings());

    // The scene starts with its obstacles cut, so that paths planned before the first frame
    // already go round them.
    for (NavMeshObstacle* obstacle : obstacles_) obstacle->enterMesh(mesh_.get(), crowd_.get());
    mesh_->update();
    for (NavMeshAgent* agent : agents_) agent->enterCrowd(*crowd_);
}

bool NavigationSystem::rebuild() {
    build(engine_.scene());
    return mesh_ != nullptr;
}

bool NavigationSystem::ensureMesh() {
    if (due_) build(engine_.scene());
    return mesh_ != nullptr;
}

// --- The frame ---

void NavigationSystem::frameTick(double dt) {
    if (agents_.empty() && obstacles_.empty()) return;
    if (!ensureMesh()) return;
    for (NavMeshObstacle* obstacle : obstacles_) obstacle->follow();
    for (NavMeshAgent* agent : agents_) agent->beforeStep();
    const float step = static_cast<float>(dt);
    crowd_->update(step);
    for (NavMeshAgent* agent : agents_) agent->afterStep(step);
}

void NavigationSystem::sceneActivated(Scene& scene) {
    // Agents on objects that are active at load have joined during the creation pass, before
    // this; they are placed now that there is a mesh.
    if (hasNavigationComponents(scene)) build(scene);
    else due_ = true;
}

void NavigationSystem::sceneTearingDown(Scene& /*scene*/) {
    // The scene's components leave after this (their disabled hooks run next); their crowd ids
    // go with the crowd now, so none can reach the next scene's crowd.
    drop();
    agents_.clear();
    obstacles_.clear();
    due_ = true;
}

// --- Components ---

void NavigationSystem::join(NavMeshAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
    agents_.push_back(&agent);
    if (crowd_) agent.enterCrowd(*crowd_);
}

void NavigationSystem::leave(NavMeshAgent& agent) {
    auto it = std::find(agents_.begin(), agents_.end(), &agent);
    if (it == agents_.end()) return;
    agents_.erase(it);
    agent.leaveCrowd();
}

void NavigationSystem::join(NavMeshObstacle& obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &obstacle) != obstacles_.end()) return;
    obstacles_.push_back(&obstacle);
    if (mesh_) obstacle.enterMesh(mesh_.get(), crowd_.get());
}

void NavigationSystem::leave(NavMeshObstacle& obstacle) {
    auto it = std::find(obstacles_.begin(), obstacles_.end(), &obstacle);
    if (it == obstacles_.end()) return;
    obstacles_.erase(it);
    obstacle.leaveMesh();
}

}  // namespace cb
