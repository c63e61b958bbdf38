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
#include "platform/content/ContentExpand.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/SceneAssembly.h"

namespace cb {

class ContentLibrary;
class Engine;
class Scene;
class SceneObject;

class SceneBuilder final : public LoadContext {
public:
    SceneBuilder(const ContentLibrary& library, Engine& engine, Scene& scene, ContentErrors& errors);

    // Pass one over a scene document: its objects, and those of the files it includes.
    void addSceneDocument(const nlohmann::json& document, const std::string& file, int includeDepth = 0);
    // Pass one over one OBJECT, under `parent` (null: a root). Returns the object, or null.
    SceneObject* addObject(const nlohmann::json& object, const std::string& file, const std::string& pointer,
                           SceneObject* parent);
    // Pass two: sets every field recorded in pass one, then the entries included files fill.
    // Returns false when anything failed.
    bool finish();
    // Runs the content checks of every class on the components this build made (after finish).
    void runChecks();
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

    // What this build has charged to its budget so far, in bytes (content::BuildBudget).
    std::uintmax_t spent() const { return budget_.used(); }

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

    struct Fill {
        const nlohmann::json* values;  // {"REF:Class": {"Field[index]": value}}
        std::string file;
        std::string pointer;
        SceneObject* base;  // what "." means in the values
        Scope* scope;
    };
    struct Given {  // where a field of a component got its value
        std::string file;
        std::string pointer;
        long long size = -1;    // entries of a list field
        bool declared = false;  // {"size": N}: entries left for files to fill
    };
    struct Origin {
        Component* component;
        std::string file;
        std::string pointer;
    };

    SceneObject* buildObject(const nlohmann::json& object, const std::string& pointer, SceneObject* parent,
                             Scope* scope, int depth);
    SceneObject* buildInstance(const nlohmann::json& object, const std::string& pointer, SceneObject* parent,
                               Scope* scope, int depth);
    // Calls `build` for each entry of a list of objects, repeat blocks standing for their copies.
    void eachObject(const nlohmann::json& list, const std::string& pointer,
                    const std::function<void(const nlohmann::json&, const std::string&)>& build);
    void eachEntry(const nlohmann::json& entry, const std::string& pointer,
                   const std::function<void(const nlohmann::json&, const std::string&)>& build);
    void report(const content::Problems& problems);
    void overrideComponent(SceneObject& target, const std::string& className, const nlohmann::json& values,
                           const std::string& pointer, Scope* scope);
    void applyObjectPatch(const nlohmann::json& patch, const std::string& pointer, SceneObject& target, Scope* scope);
    // A field value as the field reads it: repeat blocks expanded, "REF/*" as the children of REF.
    const nlohmann::json& prepare(const FieldInfo& field, const nlohmann::json& value, const std::string& pointer,
                                  nlohmann::json& storage);
    void loadField(Component& component, const std::string& key, const nlohmann::json& value,
                   const std::string& pointer);
    void applyFills();
    Component* fillTarget(const std::string& target, const std::string& pointer);
    void buildComponents(const nlohmann::json& list, const std::string& pointer, SceneObject& object, Scope* scope);
    void applyObjectProperties(const nlohmann::json& object, const std::string& pointer, SceneObject& target,
                               bool isInstance);
    void buildInstanceOverrides(const nlohmann::json& set, const std::string& pointer, SceneObject& root, Scope* scope,
                                const std::string& templateName);
    SceneObject* lookupId(std::string_view id) const;
    // The bounds on one build: false (reported once) past them.
    bool enterTemplate(const std::string& name, const std::string& pointer);
    bool countObject(const std::string& pointer);
    bool countIncluded(std::uintmax_t bytes, const std::string& pointer);
    // Charges what is about to be made to the build's budget; false (reported once) past it.
    bool spend(std::uintmax_t bytes, const std::string& pointer);
    bool spendEach(std::uintmax_t count, std::uintmax_t bytes, const std::string& pointer);
    bool spendOn(const nlohmann::json& value, const std::string& pointer);
    // The content files an include pattern ("scenes/story/level-*.json") names, in name order;
    // `problem` says why there are none.
    std::vector<std::string> matchingFiles(const std::string& pattern, std::string& problem) const;
    const std::vector<Component*>& componentsOfClass(const ClassInfo* info);
    SceneObject* resolveObjectQuiet(std::string_view ref, std::string& why) const;

    const ContentLibrary& library_;
    Engine& engine_;
    Scene& scene_;
    ContentErrors& errors_;
    BuildScope building_;  // what this build makes gets its hooks in the creation pass after it
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Assignment> assignments_;
    std::vector<SceneObject*> built_;
    std::vector<std::unique_ptr<nlohmann::json>> documents_;  // included files and expanded copies
    std::vector<std::string> includeStack_;
    std::vector<Fill> fills_;
    std::map<std::pair<Component*, std::string>, Given> given_;
    std::vector<Origin> origins_;
    std::vector<SceneObject*> listed_;  // objects of "REF/*" lists, named by position
    std::size_t copies_ = 0;            // made by repeat blocks in this build
    content::BuildBudget budget_;       // what this build makes in all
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
