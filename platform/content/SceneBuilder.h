#pragma once
// Builds scene objects from content JSON in two passes: first every object and component (so
// references can point anywhere in the scene, forwards included), then every field. Hooks run
// only after a build succeeds, in the engine's creation pass; a build with any problem leaves
// nothing behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/ClassRegistry.h"

namespace cb {

class ContentLibrary;
class Engine;
class Scene;
class SceneObject;

class SceneBuilder final : public LoadContext {
public:
    SceneBuilder(const ContentLibrary& library, Engine& engine, Scene& scene, ContentErrors& errors);
    ~SceneBuilder() override;

    // Pass one over a scene document: its objects, and those of the files it includes.
    void addSceneDocument(const nlohmann::json& document, const std::string& file, int includeDepth = 0);
    // Pass one over one OBJECT, under `parent` (null: a root). Returns the object, or null.
    SceneObject* addObject(const nlohmann::json& object, const std::string& file, const std::string& pointer,
                           SceneObject* parent);
    // Pass two: sets every field recorded in pass one. Returns false when anything failed.
    bool finish();
    // The object added next is the template `name` itself (a spawn, a check of the template): an
    // instance of it inside is a cycle from the first level on.
    void buildingTemplate(const std::string& name) { instancing_.push_back(name); }
    // Every template a field of this build names to spawn, with where the first naming is.
    struct NamedTemplate {
        std::string file;
        std::string pointer;
    };
    const std::map<std::string, NamedTemplate, std::less<>>& templatesNamed() const { return templatesNamed_; }

    // LoadContext
    void error(const std::string& pointer, std::string message) override;
    SceneObject* resolveObject(const std::string& ref, const std::string& pointer) override;
    Component* resolveComponent(const std::string& ref, const std::string& pointer,
                                const std::function<bool(Component*)>& accepts, std::string_view wanted) override;
    bool resolveBinding(const std::string& text, const std::string& pointer, Binding& out) override;
    bool knowsTemplate(const std::string& name) override;
    bool knowsResource(const std::string& name) override;
    bool knowsScene(const std::string& name) override;

    // The objects made at the top level of this build, in order.
    const std::vector<SceneObject*>& built() const { return built_; }

private:
    struct Scope {
        std::map<std::string, SceneObject*, std::less<>> ids;
        Scope* outer = nullptr;
    };
    struct Assignment {
        Component* component;
        const nlohmann::json* values;  // the component entry, or a "set" entry of an instance
        std::string file;
        std::string pointer;
        SceneObject* object;
        Scope* scope;
    };

    SceneObject* buildObject(const nlohmann::json& object, const std::string& pointer, SceneObject* parent,
                             Scope* scope, int depth);
    void buildComponents(const nlohmann::json& list, const std::string& pointer, SceneObject& object, Scope* scope);
    void applyObjectProperties(const nlohmann::json& object, const std::string& pointer, SceneObject& target,
                               bool isInstance);
    void buildInstanceOverrides(const nlohmann::json& set, const std::string& pointer, SceneObject& root,
                                Scope* scope);
    SceneObject* lookupId(std::string_view id) const;
    // The bounds on one build: false (reported once) past them.
    bool enterTemplate(const std::string& name, const std::string& pointer);
    bool countObject(const std::string& pointer);
    bool countIncluded(std::uintmax_t bytes, const std::string& pointer);
    const std::vector<Component*>& componentsOfClass(const ClassInfo* info);
    SceneObject* resolveObjectQuiet(std::string_view ref, std::string& why) const;

    const ContentLibrary& library_;
    Engine& engine_;
    Scene& scene_;
    ContentErrors& errors_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Assignment> assignments_;
    std::vector<SceneObject*> built_;
    std::vector<std::unique_ptr<nlohmann::json>> documents_;  // included files, kept while building
    struct Included {
        std::uintmax_t bytes = 0;
        const nlohmann::json* document = nullptr;  // null: refused or unreadable, reported once
    };
    std::map<std::string, Included, std::less<>> includedFiles_;  // by the name the content gives
    // While pass two runs:
    std::string file_;
    SceneObject* current_ = nullptr;
    Scope* scope_ = nullptr;
    bool failed_ = false;
    std::string fieldPointer_;  // of the field being set, while pass two runs
    // Bounds and cycles:
    std::vector<std::string> instancing_;  // the templates being instanced, outermost first
    std::map<std::string, NamedTemplate, std::less<>> templatesNamed_;
    std::size_t objectsMade_ = 0;
    std::uintmax_t bytesIncluded_ = 0;
    bool tooManyObjects_ = false;
    bool tooManyBytes_ = false;
    std::map<const ClassInfo*, std::vector<Component*>> byClass_;  // the scene's components, in file order
    bool byClassGathered_ = false;
};

}  // namespace cb
