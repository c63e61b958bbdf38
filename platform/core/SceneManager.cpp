#include "platform/core/SceneManager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace cb {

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

void SceneManager::loadScene(const std::string& name) { pending_ = Request{name, nullptr}; }

void SceneManager::loadScene(int buildIndex) {
    if (auto name = nameOf(buildIndex)) loadScene(*name);
}

void SceneManager::reloadActiveScene() { loadScene(engine_.scene().name()); }

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto async = std::make_shared<AsyncLoad>();
    pending_ = Request{name, async};
    return async;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    auto name = nameOf(buildIndex);
    return loadSceneAsync(name ? *name : std::string());
}

std::unique_ptr<Scene> SceneManager::build(const std::string& name) {
    int index = buildIndexOf(name);
    if (index < 0) {
        Log::error("scene '", name, "' is not in the build list");
        return nullptr;
    }
    if (!builder_) {
        Log::error("scene '", name, "' cannot be built: no scene builder");
        return nullptr;
    }
    return builder_(engine_, name, index);
}

bool SceneManager::loadNow(const std::string& name) {
    auto scene = build(name);
    if (!scene) return false;
    held_.reset();
    pending_.reset();
    engine_.activateScene(std::move(scene));
    return true;
}

void SceneManager::endOfFrame() {
    if (pending_) {
        Request request = std::move(*pending_);
        pending_.reset();
        auto scene = build(request.name);
        if (!scene) return;
        held_.reset();  // a later request replaces a load still held back
        if (request.async && !request.async->allowSceneActivation) {
            request.async->progress = 0.9f;
            held_ = std::make_unique<Held>(Held{std::move(scene), request.async});
            return;
        }
        engine_.activateScene(std::move(scene));
        if (request.async) {
            request.async->progress = 1.0f;
            request.async->isDone = true;
        }
        return;
    }
    if (held_ && held_->async->allowSceneActivation) {
        auto held = std::move(held_);
        engine_.activateScene(std::move(held->scene));
        held->async->progress = 1.0f;
        held->async->isDone = true;
    }
}

}  // namespace cb
