#pragma once
// Scene objects: a name, a tag, an own active flag, a parent and ordered children, a transform
// and components.
//
// - An object is active in the hierarchy when it and all its ancestors are active; that state is
//   cached on each object and kept up to date by `setActive` and `setParent`.
// - `child(i)` and the lookups by name are checked: a miss returns null (and `child` logs a
//   line naming the object and the index), never undefined behaviour.
// - Objects belong to their scene; `destroy` is deferred to the end of the frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace cb {

class Engine;
class Scene;

class SceneObject final : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    SceneObject* parent() const { return parent_; }
    // Keeps the world pose unless told otherwise; null makes it a root object.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t index) const;
    SceneObject* findChild(std::string_view name) const;
    // A path of child names separated by '/', relative to this object.
    SceneObject* find(std::string_view path) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    std::size_t siblingIndex() const;
    bool isDescendantOf(const SceneObject& ancestor) const;
    // "/Root/Child/Name", for logs and scripts.
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <typename T> T* getComponent() const;
    // The first component of the class registered as `className`, or null; like getComponent,
    // it passes over a component whose destroy is pending.
    Component* getComponent(std::string_view className) const;
    template <typename T> void getComponents(std::vector<T*>& out) const;
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <typename T> T* getComponentInParent() const;
    template <typename T> T& addComponent();

    void destroy();

    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    // A destroy is pending: the object goes at the end of the frame.
    bool destroyPending() const { return destroyPending_; }

private:
    // The engine's and the scene's bookkeeping, changed by them alone.
    friend class Engine;
    friend class Scene;
    void setActiveInHierarchyFlag(bool value) { activeInHierarchy_ = value; }
    void setActiveSelfFlag(bool value) { activeSelf_ = value; }
    std::vector<std::unique_ptr<Component>>& mutableComponents() { return components_; }
    void linkChild(SceneObject* child, std::size_t index);
    void unlinkChild(SceneObject* child);
    void setParentLink(SceneObject* parent) { parent_ = parent; }

    bool destroyPending_ = false;
    bool destroying_ = false;        // its destroy hooks are running; it is freed when they are done
    std::uint32_t destroyWalk_ = 0;  // the destroy walk that frees it, while destroying_
    std::size_t sceneSlot_ = 0;      // position in the scene's object list
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
};

template <typename T> T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) return t;
    return nullptr;
}

template <typename T> void SceneObject::getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) out.push_back(t);
}

template <typename T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* child : children_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T> void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents<T>(out);
    for (SceneObject* child : children_) child->getComponentsInChildren<T>(out, includeInactive);
}

template <typename T> T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <typename T> T* Component::getComponent() const { return object_->getComponent<T>(); }

}  // namespace cb
