#include "platform/core/SceneManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace cb {

namespace {
// Loads asked for while a load is carried out (by the new scene's created or started hooks) are
// carried out in the same end of frame, up to this many in a row: a scene that always asks for
// another cannot hang the frame, it loads one chain a frame.
constexpr int kChainedLoads = 8;

// A background load replaced by a later one reads done, so that whatever polls it ends.
void cancel(const std::shared_ptr<AsyncLoad>& async) {
    if (!async || async->isDone) return;
    async->isDone = true;
    async->cancelled = true;
}

void finish(const std::shared_ptr<AsyncLoad>& async) {
    if (!async) return;
    async->progress = 1.0f;
    async->isDone = true;
}
}  // namespace

int SceneManager::buildIndexOf(const std::string& name) const {
    auto it = std::find(buildList_.begin(), buildList_.end(), name);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

std::optional<std::string> SceneManager::nameOf(int buildIndex) const {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= buildList_.size()) {
        Log::error("no scene at build index ", buildIndex, " (the build list has ", buildList_.size(), ")");
        return std::nullopt;
    }
    return buildList_[static_cast<std::size_t>(buildIndex)];
}

void SceneManager::queue(Request next) {
    if (pending_) cancel(pending_->async);  // replaced before it began
    pending_ = std::move(next);
}

void SceneManager::loadScene(const std::string& name) { queue(Request{name, nullptr}); }

void SceneManager::loadScene(int buildIndex) {
    if (auto name = nameOf(buildIndex)) loadScene(*name);
}

void SceneManager::reloadActiveScene() { loadScene(engine_.scene().name()); }

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto async = std::make_shared<AsyncLoad>();
    queue(Request{name, async});
    return async;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    auto name = nameOf(buildIndex);
    return loadSceneAsync(name ? *name : std::string());
}

bool SceneManager::loadable(const std::string& name) const {
    if (buildIndexOf(name) < 0) {
        Log::error("scene '", name, "' is not in the build list");
        return false;
    }
    if (!builder_) {
        Log::error("scene '", name, "' cannot be built: no scene builder");
        return false;
    }
    return true;
}

std::unique_ptr<Scene> SceneManager::build(const std::string& name) {
    if (!loadable(name)) return nullptr;
    return builder_(engine_, name, buildIndexOf(name));
}

void SceneManager::dropHeld() {
    if (!held_) return;
    cancel(held_->async);
    held_.reset();
}

void SceneManager::switchTo(Request request, std::unique_ptr<Scene> built) {
    engine_.tearDownNow();
    // Asked for by the teardown hooks: replaces this load before anything more is built.
    while (pending_) {
        Request later = std::move(*pending_);
        pending_.reset();
        if (!loadable(later.name)) continue;
        cancel(request.async);
        request = std::move(later);
        built.reset();  // built ahead (held back, or by loadNow) but never run
    }
    if (!built) built = build(request.name);
    if (!built) {
        // The old scene is gone already; an empty one stands in so that the game can go on.
        Log::error("scene '", request.name, "' could not be built; an empty scene stands in");
        built = std::make_unique<Scene>(engine_, request.name, buildIndexOf(request.name));
    }
    engine_.installScene(std::move(built));
    finish(request.async);
}

bool SceneManager::loadNow(const std::string& name) {
    if (!engine_.allowedBetweenFrames("loadNow")) return false;
    // Built before the current scene goes, so that a scene that cannot be built leaves it.
    auto scene = build(name);
    if (!scene) return false;
    dropHeld();
    if (pending_) cancel(pending_->async);
    pending_.reset();
    switchTo(Request{name, nullptr}, std::move(scene));
    return true;
}

void SceneManager::endOfFrame() {
    for (int load = 0; load < kChainedLoads; ++load) {
        if (pending_) {
            Request request = std::move(*pending_);
            pending_.reset();
            if (!loadable(request.name)) continue;
            dropHeld();  // a later request replaces a load still held back
            if (request.async && !request.async->allowSceneActivation) {
                // Prepared now; the current scene runs on until activation is allowed.
                auto scene = build(request.name);
                if (!scene) continue;
                request.async->progress = 0.9f;
                held_ = std::make_unique<Held>(Held{std::move(scene), request.async});
                continue;
            }
            switchTo(std::move(request), nullptr);
        } else if (held_ && held_->async->allowSceneActivation) {
            auto held = std::move(held_);
            std::string name = held->scene->name();
            switchTo(Request{std::move(name), held->async}, std::move(held->scene));
        } else {
            return;
        }
    }
    if (pending_) Log::warning("scene loads keep asking for more; '", pending_->name, "' waits for the next frame");
}

}  // namespace cb
