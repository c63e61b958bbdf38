#pragma once
// The game's content: the build list, scene files, templates and named resources, read from a
// content folder.
//
// Files (JSON; `//` comment lines and end-of-line comments are allowed, and `cellblock fmt` keeps
// every file in one layout, see ContentFormat.h):
// - build.json: {"scenes": [{"name": "Splash", "file": "scenes/Splash.json"}, ...],
//   "expected": ["Story", ...]}; a scene's build index is its place in the list. Two names may
//   share one file. "expected" names scenes that content may already name but that are not
//   built yet: a field naming one is accepted, and `cellblock validate` lists them.
// - A scene file: {"objects": [OBJECT, ...], "include": ["other file", ...], "fill": FILL}.
//   Included files hold {"objects": [...]} or {"object": OBJECT} (and may include further),
//   their objects following the includer's; with "under": "/Levels" they go under that object
//   of the scene instead of at the root. One level is one such file. An include with a `*` in
//   its file name ("scenes/story/level-*.json") names every matching file of that folder, in
//   name order.
// - FILL sets single entries of list fields elsewhere in the scene, by index:
//   {"REF:Class" or "Class": {"Levels[5]": ".", "EnemiesToKill[5]": 3, "Boss": "#boss"}}.
//   "Class" alone is the only component of that class in the scene; "." and "./Start" start
//   from the file's one "object" (else from its "under" object). Entries no file fills keep
//   their defaults (empty references, 0, ""), and nothing shifts. A list given as
//   {"size": 21} declares its entries for files to fill; a fill past that size, an entry filled
//   twice, or a field both given and filled is refused naming both places.
// - OBJECT: {"name", "id", "tag", "active", "position", "rotation" (Euler degrees), "scale",
//   "components": [{"class": "Name", "enabled": bool, FIELD: VALUE, ...}], "children": [OBJECT]}
//   or a template instance: {"template": "Name", "with": {PARAMETER: VALUE}, "name", "id",
//   "tag", "active", "position", ..., "components": [added to its root], "set": {...},
//   "children": [added under its root]}.
// - "set" changes the template's objects, each named by its path inside the template ("." is
//   the root): {"Lock": {"active": false}, "Label:Text": {"text": "5"}, "Fist": {"name", "tag",
//   "position", "rotation", "scale", "components": [added], "children": [added], "Class":
//   {FIELD: VALUE}}}; a class name alone is the root's component of that class. A path the
//   template does not have is refused with the children that are there.
// - templates/NAME.json: {"parameters": {"n": null, "locked": true}, "object": OBJECT}, spawned
//   by name. A parameter's value is its default; null means every instance must give it. In the
//   template, a text "${n}" is replaced by the value given (a number stays a number, a list a
//   list), "Level ${n}" and "${n:text}" have it written into a text, and "${n+1}", "${n-1}",
//   "${n*4}" (and chains, "${n*4+2}", left to right) count from an integer (from -10^9 to 10^9,
//   by steps of at most 10^6, each result held to that range; anything else is refused).
// - A repeat block stands for copies of "each" in any list (objects, children, field values),
//   or as a whole field value: {"repeat": 10, "as": "i", "each": {"name": "Level ${i+1}"}} with
//   i from 0, or {"repeat": ["line", ...], "as": "line", "index": "k", "each": ...} over a list.
// - A list field given as "REF/*" (or "REF/*:Class") is the children of REF, in order.
// - A field that is a record (a struct of fields) is written as a nested object of its fields.
// - References: "/Root/Child" from a root of the scene, "#id" (the object given that id; inside
//   a template instance its own ids come first), "." the object itself, "./Child", "../Sibling";
//   a component is meant by "REF:Class", or by REF alone when its object has one such component.
// - Bindings: "REF.Operation" or "REF.Operation(argument)", the argument an int, a float
//   (with a point), true/false, or a "text"; REF may also be a bare class name, meaning the only
//   component of that class in the scene.
// - `cellblock validate` builds every scene and every template whose parameters all have
//   defaults, and runs each class's registered checks on the components built.
//
// - Every refusal reads `file: /json/pointer: what is wrong`, and all problems of a file are
//   reported together; a scene with any problem is not built at all (never half-loaded).
// - Files are bounded: size, nesting depth and NUL bytes are checked before parsing (see
//   ContentLimits.h). A build is bounded too: the objects it makes, the bytes it includes, how
//   deep templates instance one another, and everything it makes in all, every entry and text
//   charged to one budget (BuildBudget.h); a template that instances itself (directly or
//   through others) is refused with its ring of templates.
// - Every file is named from the content folder and read only from inside it (ContentPath.h),
//   and only when it is a regular file within the size limit (ContentFile.h).
// - A UTF-8 byte-order mark may open a file.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/ContentError.h"
#include "platform/core/Math.h"

namespace cb {

class Engine;
class Scene;
class SceneObject;
class Resources;

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content root
};

class ContentLibrary {
public:
    ~ContentLibrary();

    // Reads the build list, the templates and the resources. Null with errors when any is unusable.
    static std::unique_ptr<ContentLibrary> open(const std::filesystem::path& root, ContentErrors& errors);
    // The content folder this program finds (ContentLocator.h); empty when it finds none.
    static std::filesystem::path defaultRoot();

    const std::filesystem::path& root() const { return root_; }
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    std::vector<std::string> sceneNames() const;
    const std::vector<std::string>& expectedScenes() const { return expected_; }
    // In the build list, or expected there.
    bool knowsScene(const std::string& name) const;
    bool hasTemplate(const std::string& name) const { return templates_.count(name) > 0; }
    std::vector<std::string> templateNames() const;
    Resources& resources() const { return *resources_; }

    // Builds the named scene's objects into a new scene; no hook has run on them yet. Null, with
    // every problem in `errors`, when the scene cannot be built.
    std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name, int buildIndex,
                                      ContentErrors& errors) const;
    // Builds a scene from a JSON document (tests and fixtures).
    std::unique_ptr<Scene> buildSceneFrom(Engine& engine, const nlohmann::json& document, const std::string& fileName,
                                          const std::string& sceneName, int buildIndex, ContentErrors& errors) const;

    // Puts the build list and a builder into the engine's scene manager, and this library into
    // the engine's services.
    void install(Engine& engine) const;

    // Spawns a copy of a template at a world pose, under `parent` (or as a root), and runs its
    // creation pass. Null (logged) when there is no such template, or when the scene already
    // holds content_limits::kMaxSpawnedSceneObjects objects (logged once).
    SceneObject* spawn(Engine& engine, const std::string& templateName, SceneObject* parent, Vec3 position,
                       Quat rotation) const;
    // Spawns a copy of a scene object and its subtree; references inside the copy point into the
    // copy, references outside it stay.
    SceneObject* clone(Engine& engine, const SceneObject& original, SceneObject* parent, Vec3 position,
                       Quat rotation) const;

    // Every scene of the build list and every template, built and thrown away; and no template
    // that spawns itself, directly or through the templates it spawns.
    ContentErrors validateAll(Engine& engine) const;

    const nlohmann::json* templateDocument(const std::string& name) const;
    // A template's parameters and their defaults (null: the instance must give it); null when
    // the template takes none.
    const nlohmann::json* templateParameters(const std::string& name) const;

private:
    ContentLibrary() = default;
    // Builds one object tree into the loaded scene and runs its creation pass; null (logged) when
    // it does not build, leaving nothing behind.
    SceneObject* buildIntoLiveScene(Engine& engine, const nlohmann::json& object, const std::string& file,
                                    const std::string& pointer, SceneObject* parent, Vec3 position, Quat rotation,
                                    const std::string& templateName = {}) const;
    friend class SceneBuilder;

    std::filesystem::path root_;
    std::vector<SceneEntry> buildList_;
    std::vector<std::string> expected_;
    std::map<std::string, nlohmann::json, std::less<>> templates_;   // name -> the template's OBJECT
    std::map<std::string, nlohmann::json, std::less<>> parameters_;  // name -> {"parameter": default}
    std::unique_ptr<Resources> resources_;
    mutable bool spawnCapLogged_ = false;
};

}  // namespace cb
