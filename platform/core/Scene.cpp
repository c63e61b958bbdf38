/*
 * Owns a scene's objects through objects_ and keeps the order of its top-level ones in roots_,
 * which holds plain pointers. Creating an object enters it in objects_ and links it under a parent
 * or as a root. Taking or freeing one changes objects_ alone, so unlinking it is a separate step.
 */
#include "platform/core/Scene.h"

#include <algorithm>

namespace cb {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

SceneObject* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : roots_) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name, so a miss below one moves on to the next: "A/B" is found even
        // when only the second "A" has a B.
        if (SceneObject* found = root->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* Scene::findByName(std::string_view name) const {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (o.name() == name && !o.destroyPending()) found = &o;
        return found == nullptr;
    });
    return found;
}

SceneObject& Scene::newObject(std::string name, SceneObject* parent, std::size_t siblingIndex) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    raw->sceneSlot_ = objects_.size();
    objects_.push_back(std::move(object));
    raw->setParentLink(parent);
    if (parent) parent->linkChild(raw, siblingIndex);
    else linkRoot(raw, siblingIndex);
    return *raw;
}

void Scene::freeObject(SceneObject& object) { takeObject(object).reset(); }

std::unique_ptr<SceneObject> Scene::takeObject(SceneObject& object) {
    std::size_t slot = object.sceneSlot_;
    // An object not held at its recorded slot yields null, which makes freeObject do nothing.
    if (slot >= objects_.size() || objects_[slot].get() != &object) return nullptr;
    // Filling the gap with the last object avoids shifting the rest, but changes their order:
    // taking slot 1 of 5 moves slot 4 to 1.
    if (slot + 1 != objects_.size()) {
        std::swap(objects_[slot], objects_.back());
        objects_[slot]->sceneSlot_ = slot;
    }
    std::unique_ptr<SceneObject> taken = std::move(objects_.back());
    objects_.pop_back();
    return taken;
}

void Scene::linkRoot(SceneObject* object, std::size_t index) {
    // An index past the end appends.
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), object);
}

void Scene::unlinkRoot(SceneObject* object) { std::erase(roots_, object); }

}  // namespace cb
