/*
 * Active state, parenting and destruction are handed to the engine, while lookups read the parent
 * and child links directly. Those links are raw pointers that own nothing. Linking a child edits
 * the parent's list alone, so the child's own parent pointer has to be set as well, or upward and
 * downward walks disagree.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace cb {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

Engine& SceneObject::engine() const { return scene_->engine(); }

void SceneObject::setActive(bool active) { engine().setActive(*this, active); }

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    engine().setParent(*this, parent, keepWorldPose);
}

void SceneObject::destroy() { engine().destroy(*this); }

SceneObject* SceneObject::child(std::size_t index) const {
    if (index < children_.size()) return children_[index];
    Log::warning(path(), ": no child ", index, " (it has ", children_.size(), ")");
    return nullptr;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Empty parts are skipped: "/A//B" splits into "", "A", "" and "B" and reaches the same object as
// "A/B". An empty path gives this object itself.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) at = at->findChild(part);
        // Needed to end the loop: npos + 1 wraps to 0, so the last part would be looked up again.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::size_t SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots();
    auto it = std::find(list.begin(), list.end(), this);
    // 0 means either first or not in the list.
    return it == list.end() ? 0 : static_cast<std::size_t>(it - list.begin());
}

// Starts at the parent, so an object is not its own descendant.
bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

std::string SceneObject::path() const {
    std::string out;
    for (const SceneObject* o = this; o; o = o->parent_) out.insert(0, "/" + o->name_);
    return out;
}

void SceneObject::linkChild(SceneObject* child, std::size_t index) {
    // An index past the end appends.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
}

void SceneObject::unlinkChild(SceneObject* child) { std::erase(children_, child); }

// Matches the registered name exactly, so unlike the template's dynamic_cast it does not find a
// derived class by its base's name.
Component* SceneObject::getComponent(std::string_view className) const {
    for (const auto& c : components_)
        if (c->classInfo() && c->classInfo()->name == className && !c->destroyPending()) return c.get();
    return nullptr;
}

}  // namespace cb
