#pragma once
// Scene loading: the build list and the requests to load a scene.
//
// - Every load takes effect at the end of the frame that asked for it; the last request of a
//   frame wins.
// - The old scene is torn down before the new one is built: a load asked for by the teardown
//   hooks replaces the one being carried out, which is never built. One asked for by the new
//   scene's created or started hooks is carried out at the end of the same frame.
// - A background load prepares the scene at the end of the frame that asked; its progress then
//   stands at 0.9 for as long as activation is held back, and the scene is activated at the end
//   of the first frame in which activation is allowed, when the load reads done. A background
//   load replaced by a later request reads done and cancelled, so that whatever polls it ends;
//   one that is refused (below) never reads done.
// - The engine does not know content files: a builder (installed by the content layer) makes a
//   scene's objects by name. A name outside the build list is logged and the current scene
//   stays; so does the current scene when `loadNow` cannot build. A scene that fails to build
//   after the old one was torn down is logged and an empty scene of that name stands in.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cb {

class Engine;
class Scene;

struct AsyncLoad {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
    bool cancelled = false;  // done without activating: replaced by a later load
};

class SceneManager {
public:
    using Builder = std::function<std::unique_ptr<Scene>(Engine&, const std::string& name, int buildIndex)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    int buildIndexOf(const std::string& name) const;
    void setBuilder(Builder builder) { builder_ = std::move(builder); }

    // Requests, carried out at the end of the frame.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    void reloadActiveScene();
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);

    // Loads at once: builds the new scene, tears the current one down and runs the new one's
    // creation and start passes. Returns false (and logs) when it cannot build, and then the
    // current scene stays. Drops any pending or held request. Between frames only: asked from a
    // hook (or anything else the engine runs) it is refused and logged, as Engine.h says.
    bool loadNow(const std::string& name);

    bool hasPendingWork() const { return pending_.has_value() || held_ != nullptr; }
    // Forgets a requested load and a load held back, for a caller that replaces the scene itself.
    void dropPending() {
        pending_.reset();
        held_.reset();
    }

    // The engine's end of frame.
    void endOfFrame();

private:
    struct Request {
        std::string name;
        std::shared_ptr<AsyncLoad> async;
    };
    struct Held {
        std::unique_ptr<Scene> scene;
        std::shared_ptr<AsyncLoad> async;
    };
    std::optional<std::string> nameOf(int buildIndex) const;
    bool loadable(const std::string& name) const;  // logs why not
    std::unique_ptr<Scene> build(const std::string& name);
    void queue(Request next);
    void dropHeld();
    // Tears the current scene down and activates `request` (or what the teardown hooks asked for
    // instead), from `built` when it was built ahead.
    void switchTo(Request request, std::unique_ptr<Scene> built);

    Engine& engine_;
    std::vector<std::string> buildList_;
    Builder builder_;
    std::optional<Request> pending_;
    std::unique_ptr<Held> held_;
};

}  // namespace cb
