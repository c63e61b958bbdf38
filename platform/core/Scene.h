#pragma once
// A loaded scene: its objects, in file order, and its name and build index.
//
// - The scene owns its objects; objects are made through the engine (which knows about hooks)
//   and freed by it at the end of a frame or when the scene is torn down.
// - Lookups walk the roots depth first in file order, so "the first X" means the same thing to
//   a singleton, a script and a log line.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace cb {

class Engine;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Engine& engine() const { return *engine_; }

    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }

    // "/A/B/C": a path of names from a root object.
    SceneObject* find(std::string_view path) const;
    // The first object of that name anywhere, depth first.
    SceneObject* findByName(std::string_view name) const;
    template <typename T> T* findFirst(bool activeOnly) const;
    template <typename T> void findAll(std::vector<T*>& out, bool activeOnly) const;
    template <typename F> void forEachObject(F&& visit) const;  // depth first, file order

private:
    // Objects are made and freed through the engine, which knows about hooks and unlinks an
    // object from its parent or the roots before freeing it.
    friend class Engine;
    SceneObject& newObject(std::string name, SceneObject* parent, std::size_t siblingIndex);
    void freeObject(SceneObject& object);
    std::unique_ptr<SceneObject> takeObject(SceneObject& object);
    void linkRoot(SceneObject* object, std::size_t index);
    void unlinkRoot(SceneObject* object);

    template <typename F> static bool walk(SceneObject* o, F& visit);

    Engine* engine_;
    std::string name_;
    int buildIndex_;
    std::vector<SceneObject*> roots_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

template <typename F> bool Scene::walk(SceneObject* o, F& visit) {
    if (!visit(*o)) return false;
    for (std::size_t i = 0; i < o->childCount(); ++i)
        if (!walk(o->children()[i], visit)) return false;
    return true;
}

template <typename F> void Scene::forEachObject(F&& visit) const {
    auto wrapped = [&](SceneObject& o) {
        if constexpr (std::is_same_v<decltype(visit(o)), bool>) return visit(o);
        else {
            visit(o);
            return true;
        }
    };
    for (std::size_t i = 0; i < roots_.size(); ++i)
        if (!walk(roots_[i], wrapped)) return;
}

template <typename T> T* Scene::findFirst(bool activeOnly) const {
    T* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || (activeOnly && !o.activeInHierarchy())) return true;
        found = o.getComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <typename T> void Scene::findAll(std::vector<T*>& out, bool activeOnly) const {
    forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || (activeOnly && !o.activeInHierarchy())) return;
        o.getComponents<T>(out);
    });
}

}  // namespace cb
