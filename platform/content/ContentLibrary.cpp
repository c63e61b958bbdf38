/*
 * Loads a content folder into memory, checks it, and turns its documents into scenes and live
 * objects. open() reads the build list, the templates and the resources, and hands back a library
 * only if nothing was refused. Whole scenes go through buildScene() and buildSceneFrom(); spawn()
 * and clone() share buildIntoLiveScene(), which adds to the engine's current scene. Both routes
 * follow the same order: add documents to a SceneBuilder, call finish(), and use the result only
 * if that succeeds. install() gives the engine callbacks and pointers into the library, so the
 * library has to outlive the engine.
 */
#include "platform/content/ContentLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "platform/content/ContentFile.h"
#include "platform/content/ContentJson.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/ContentLocator.h"
#include "platform/content/ContentPath.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MessageText.h"
#include "platform/core/SceneAssembly.h"

namespace cb {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string quote(std::string_view s) { return quoteForMessage(s); }

// Writes a subtree back out as content, references inside it as ids of the copy.
class CloneWriter final : public SaveContext {
public:
    // Numbers the whole subtree before anything is written, because a field of an early object may
    // refer to one that write() reaches later.
    explicit CloneWriter(const SceneObject& root) {
        int n = 0;
        number(root, n);
    }
    // Recurses through the children and gives an object of the same shape a template holds, so a
    // copy takes the same SceneBuilder route as authored content. Objects must have been numbered
    // by the constructor: ids_.at throws for one outside the subtree.
    json write(const SceneObject& o) {
        json out = {{"name", o.name()}, {"id", ids_.at(&o)}, {"tag", o.tag()}, {"active", o.activeSelf()}};
        Vec3 p = o.transform().localPosition(), r = o.transform().localEulerAngles(), s = o.transform().localScale();
        out["position"] = {p.x, p.y, p.z};
        out["rotation"] = {r.x, r.y, r.z};
        out["scale"] = {s.x, s.y, s.z};
        json components = json::array();
        for (const auto& c : o.components()) {
            const ClassInfo* info = c->classInfo();
            if (!info) continue;  // only registered classes can be copied
            json entry = {{"class", info->name}, {"enabled", c->enabled()}};
            // Each field saves itself with this writer as its context, so a field that holds a
            // reference comes back through refTo() below.
            for (const auto& f : info->fields) entry[f.name] = f.save(*c, *this);
            components.push_back(std::move(entry));
        }
        out["components"] = std::move(components);
        json children = json::array();
        for (const SceneObject* child : o.children()) children.push_back(write(*child));
        out["children"] = std::move(children);
        return out;
    }
    // A target inside the subtree becomes "#" and its new id, so the copy points at its own parts.
    // A target outside has no id here and is written as its scene path, so copy and original share
    // it. With a root and one child, a reference to the child is "#copy.1".
    json refTo(const SceneObject* object) override {
        if (!object) return nullptr;
        auto it = ids_.find(object);
        return it != ids_.end() ? json("#" + it->second) : json(object->path());
    }
    // Builds on the object form and adds the class name after a colon, as in "#copy.1:" followed
    // by the class. Null stays null.
    json refTo(const Component* component) override {
        if (!component) return nullptr;
        json object = refTo(&component->object());
        if (!object.is_string()) return nullptr;
        return object.get<std::string>() + ":" + component->className();
    }

private:
    // Numbers parents before their children, depth first, with one counter shared by reference
    // through the recursion. A root with children A and B, where A has a child C, gives root
    // copy.0, A copy.1, C copy.2 and B copy.3.
    void number(const SceneObject& o, int& n) {
        ids_[&o] = "copy." + std::to_string(n++);
        for (const SceneObject* c : o.children()) number(*c, n);
    }
    std::map<const SceneObject*, std::string> ids_;
};

// Template -> the templates its copies spawn (their fields name them), with where each is named.
using SpawnGraph = std::map<std::string, std::map<std::string, SceneBuilder::NamedTemplate, std::less<>>, std::less<>>;

// A template whose copies spawn it again, directly or through others, fills the scene without
// end: each cycle is refused once, where its last step is named.
void reportSpawnCycles(const SpawnGraph& graph, ContentErrors& errors) {
    // Unseen has to stay first: marks[...] creates missing entries with the zero value, and that
    // must read as not visited yet. OnPath means the template is on the chain now being followed,
    // Done that all it leads to has been followed.
    enum class Mark { Unseen, OnPath, Done };
    std::map<std::string, Mark, std::less<>> marks;
    std::vector<std::string> path;
    // Depth-first walk in which `path` holds the chain of templates from the starting one to the
    // current one. Meeting a name still marked OnPath closes a cycle; meeting a Done one does not,
    // so two templates that both spawn a third are fine.
    std::function<void(const std::string&)> visit = [&](const std::string& name) {
        marks[name] = Mark::OnPath;
        path.push_back(name);
        auto edges = graph.find(name);
        if (edges != graph.end())
            for (const auto& [next, where] : edges->second) {
                const Mark mark = marks[next];
                if (mark == Mark::OnPath) {
                    std::string ring;
                    // Only the part of the path from the repeated name onwards belongs to the
                    // cycle. With path x, a, b and b naming a, the ring reads "a -> b -> " and the
                    // message adds the closing "a"; x merely leads there and is left out.
                    for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it)
                        ring += *it + " -> ";
                    errors.add(
                        ContentError{where.file, where.pointer,
                                     "a spawn cycle: " + ring + next + " (each copy would spawn another without end)"});
                } else if (mark == Mark::Unseen && graph.count(next)) {
                    visit(next);
                }
            }
        path.pop_back();
        marks[name] = Mark::Done;
    };
    // Starts from each template not reached yet, since the graph may fall into several unconnected
    // groups.
    for (const auto& [name, edges] : graph)
        if (marks[name] == Mark::Unseen) visit(name);
}

}  // namespace

ContentLibrary::~ContentLibrary() = default;

fs::path ContentLibrary::defaultRoot() { return ContentLocator::forThisProgram().folder(); }

// Problems are gathered rather than stopping at the first, so one run reports bad scenes,
// templates and resources together. The caller's list may hold errors already; that is why success
// is judged by comparing its size with `before`, not by its being empty.
std::unique_ptr<ContentLibrary> ContentLibrary::open(const fs::path& root, ContentErrors& errors) {
    std::unique_ptr<ContentLibrary> lib(new ContentLibrary());
    lib->root_ = root;
    const std::size_t before = errors.size();

    std::optional<json> doc;
    if (ContentPath list = contentPathOf(root, root / "build.json"); !list)
        errors.add(ContentError{"build.json", "", list.problem});
    else doc = content::readJson(list.path, "build.json", errors);
    if (doc) {
        ContentErrors e("build.json");
        const json* scenes = doc->is_object() && doc->contains("scenes") ? &(*doc)["scenes"] : nullptr;
        if (!scenes || !scenes->is_array() || scenes->empty()) {
            e.add("/scenes", "expected a list of scenes [{\"name\": ..., \"file\": ...}]");
        } else {
            for (std::size_t i = 0; i < scenes->size(); ++i) {
                const json& s = (*scenes)[i];
                std::string at = "/scenes/" + std::to_string(i);
                // The contains() tests come before the lookups because indexing a const json
                // object with a missing key is not allowed.
                if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
                    !s["file"].is_string()) {
                    e.add(at, "expected {\"name\": text, \"file\": text}");
                    continue;
                }
                SceneEntry entry{s["name"].get<std::string>(), s["file"].get<std::string>()};
                // The tests form one chain, so an entry gets at most one error and joins the build
                // list only when it passes them all. Names are compared with the entries accepted
                // so far. The error_code overload makes a failed file lookup count as no file
                // instead of throwing.
                if (std::any_of(lib->buildList_.begin(), lib->buildList_.end(),
                                [&](const SceneEntry& x) { return x.name == entry.name; }))
                    e.add(at + "/name", "the scene " + quote(entry.name) + " is listed twice");
                else if (ContentPath file = contentPath(root, entry.file); !file) e.add(at + "/file", file.problem);
                else if (std::error_code missing; !fs::is_regular_file(file.path, missing))
                    e.add(at + "/file", "no file " + quote(entry.file));
                else lib->buildList_.push_back(std::move(entry));
            }
        }
        // Expected names are scenes that knowsScene() accepts although they have no file:
        // sceneNames() leaves them out and buildScene() refuses them. This has to run after the
        // build list is filled, because knowsScene() searches it.
        if (doc->is_object() && doc->contains("expected")) {
            const json& expected = (*doc)["expected"];
            if (!expected.is_array()) e.add("/expected", "expected a list of scene names");
            else
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    if (!expected[i].is_string()) e.add("/expected/" + std::to_string(i), "expected a scene name");
                    else if (lib->knowsScene(expected[i].get<std::string>()))
                        e.add("/expected/" + std::to_string(i),
                              "the scene " + quote(expected[i].get<std::string>()) + " is in the build list already");
                    else lib->expected_.push_back(expected[i].get<std::string>());
                }
        }
        errors.append(e);
    }

    std::error_code ec;
    if (fs::is_directory(root / "templates", ec)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / "templates", ec))
            if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting makes errors come out in the same order
        // on each run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // `rel` names the file in messages and `name` is the key instances use. For
            // templates/enemies/bat.json under the root, rel is "templates/enemies/bat.json" and
            // name is "enemies/bat": subfolders stay in the name, with forward slashes on every
            // platform.
            std::string rel = file.lexically_relative(root).generic_string();
            std::string name = file.lexically_relative(root / "templates").replace_extension().generic_string();
            ContentPath confined = contentPathOf(root, file);
            if (!confined) {
                errors.add(ContentError{rel, "", confined.problem});
                continue;
            }
            auto templateDoc = content::readJson(confined.path, rel, errors);
            if (!templateDoc) continue;
            if (!templateDoc->is_object() || !templateDoc->contains("object") ||
                !(*templateDoc)["object"].is_object()) {
                errors.add(
                    ContentError{rel, "", "a template file is {\"object\": OBJECT} (and optionally \"parameters\")"});
                continue;
            }
            // Cleared instead of leaving the loop, so that all bad keys and parameter names of one
            // file are reported together.
            bool ok = true;
            for (const auto& [key, value] : templateDoc->items())
                if (key != "object" && key != "parameters") {
                    errors.add(ContentError{rel, "/" + ContentErrors::escape(key),
                                            "unknown key " + quote(key) + " (expected object, parameters)"});
                    ok = false;
                }
            if (auto it = templateDoc->find("parameters"); it != templateDoc->end()) {
                if (!it->is_object()) {
                    errors.add(ContentError{rel, "/parameters",
                                            "expected {name: default}, null for one an instance must give"});
                    ok = false;
                } else {
                    for (const auto& [key, value] : it->items()) {
                        // The empty test must come first, as key[0] is read next. The casts matter
                        // because the character functions are undefined for negative char values,
                        // which bytes of non-ASCII text can have. "_speed2" passes; "2speed" and
                        // "max-speed" do not.
                        bool valid =
                            !key.empty() && (std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_') &&
                            std::all_of(key.begin(), key.end(),
                                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
                        if (!valid) {
                            errors.add(ContentError{rel, "/parameters/" + ContentErrors::escape(key),
                                                    "a parameter name is letters, digits and _"});
                            ok = false;
                        }
                    }
                    lib->parameters_[name] = *it;
                }
            }
            // Moves the object out of the document, so this comes last, after the parameters have
            // been copied.
            if (ok) lib->templates_[name] = std::move((*templateDoc)["object"]);
        }
    }

    lib->resources_ = Resources::load(root, errors);
    // Keeps resources_ from being null even when loading gave nothing, so the code after this need
    // not test for it.
    if (!lib->resources_) lib->resources_ = std::make_unique<Resources>();
    if (errors.size() != before) return nullptr;
    return lib;
}

std::vector<std::string> ContentLibrary::sceneNames() const {
    std::vector<std::string> names;
    for (const auto& s : buildList_) names.push_back(s.name);
    return names;
}

// True for scenes in the build list and for those merely expected, so a true answer does not mean
// that buildScene() can build it.
bool ContentLibrary::knowsScene(const std::string& name) const {
    return std::any_of(buildList_.begin(), buildList_.end(), [&](const SceneEntry& e) { return e.name == name; }) ||
           std::find(expected_.begin(), expected_.end(), name) != expected_.end();
}

std::vector<std::string> ContentLibrary::templateNames() const {
    std::vector<std::string> names;
    for (const auto& [name, doc] : templates_) names.push_back(name);
    return names;
}

// Null both for an unknown template and for one that declares no parameters. The pointer leads
// into the library's own map, so it must not be kept longer than the library.
const json* ContentLibrary::templateParameters(const std::string& name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? nullptr : &it->second;
}

const json* ContentLibrary::templateDocument(const std::string& name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

// Takes a document already in memory; fileName serves to locate errors. The inner block ends the
// builder's life before the scene it refers to is returned or dropped.
std::unique_ptr<Scene> ContentLibrary::buildSceneFrom(Engine& engine, const json& document, const std::string& fileName,
                                                      const std::string& sceneName, int buildIndex,
                                                      ContentErrors& errors) const {
    auto scene = std::make_unique<Scene>(engine, sceneName, buildIndex);
    bool ok;
    {
        SceneBuilder builder(*this, engine, *scene, errors);
        builder.addSceneDocument(document, fileName);
        ok = builder.finish();
    }
    if (!ok) return nullptr;  // nothing was created, so the objects go without hooks
    return scene;
}

// Looks only in the build list. The path is resolved and the file read again on each call, so a
// change on disk since open() is picked up, and can also fail here.
std::unique_ptr<Scene> ContentLibrary::buildScene(Engine& engine, const std::string& name, int buildIndex,
                                                  ContentErrors& errors) const {
    auto it = std::find_if(buildList_.begin(), buildList_.end(), [&](const SceneEntry& e) { return e.name == name; });
    if (it == buildList_.end()) {
        errors.add(ContentError{"build.json", "/scenes", "no scene named " + quote(name)});
        return nullptr;
    }
    ContentPath file = contentPath(root_, it->file);
    if (!file) {
        errors.add(ContentError{"build.json", "/scenes", file.problem});
        return nullptr;
    }
    auto doc = content::readJson(file.path, it->file, errors);
    if (!doc) return nullptr;
    return buildSceneFrom(engine, *doc, it->file, name, buildIndex, errors);
}

void ContentLibrary::install(Engine& engine) const {
    engine.scenes().setBuildList(sceneNames());
    // The callback returns only a scene, so errors are logged here and the engine sees a null
    // pointer on failure. It captures `this`, one of the reasons the library must stay alive while
    // the engine can build scenes.
    engine.scenes().setBuilder([this](Engine& e, const std::string& name, int index) -> std::unique_ptr<Scene> {
        ContentErrors errors;
        auto scene = buildScene(e, name, index, errors);
        for (const auto& err : errors.all()) Log::error(err.str());
        return scene;
    });
    // Not owned by the engine: the library outlives it.
    engine.provide(std::shared_ptr<const ContentLibrary>(this, [](const ContentLibrary*) {}));
    // The same empty deleter as above: resources_ remains the owner, and the engine's pointer is
    // good only as long as the library is.
    engine.provide(std::shared_ptr<Resources>(resources_.get(), [](Resources*) {}));
}

// Looks the template up first just to give a plain message for an unknown name; the document
// itself is not passed on, only an instance that names it.
SceneObject* ContentLibrary::spawn(Engine& engine, const std::string& templateName, SceneObject* parent, Vec3 position,
                                   Quat rotation) const {
    const json* doc = templateDocument(templateName);
    if (!doc) {
        Log::error("no template named ", quote(templateName));
        return nullptr;
    }
    // Built as an instance, so that the template's parameter defaults apply (and one without a
    // default is refused).
    return buildIntoLiveScene(engine, json{{"template", templateName}}, "templates/" + templateName + ".json", "",
                              parent, position, rotation);
}

// The original is written out completely before anything is added to the scene, so a copy may be
// placed under the original itself without the copy being copied again. Position and rotation
// given here replace those the original had; its scale is kept.
SceneObject* ContentLibrary::clone(Engine& engine, const SceneObject& original, SceneObject* parent, Vec3 position,
                                   Quat rotation) const {
    CloneWriter writer(original);
    return buildIntoLiveScene(engine, writer.write(original), "(copy of " + original.path() + ")", "", parent, position,
                              rotation);
}

// Shared by spawn() and clone(). Returns the new root after its creation pass, or null with the
// reasons logged and nothing left in the scene from the attempt's root.
SceneObject* ContentLibrary::buildIntoLiveScene(Engine& engine, const json& object, const std::string& file,
                                                const std::string& pointer, SceneObject* parent, Vec3 position,
                                                Quat rotation, const std::string& templateName) const {
    // The count is taken before building, so a scene exactly at the limit already refuses. Only
    // the first refusal is logged, since code that spawns every frame would otherwise flood the
    // log.
    if (engine.scene().objectCount() >= content_limits::kMaxSpawnedSceneObjects) {
        if (!spawnCapLogged_)
            Log::error("the scene ", quote(engine.scene().name()), " holds ", engine.scene().objectCount(),
                       " objects: no more are spawned (first refused: ", file, ")");
        spawnCapLogged_ = true;
        return nullptr;
    }
    ContentErrors errors;
    SceneObject* root = nullptr;
    bool ok;
    {
        SceneBuilder builder(*this, engine, engine.scene(), errors);
        if (!templateName.empty()) builder.buildingTemplate(templateName);
        root = builder.addObject(object, file, pointer, parent);
        // finish() runs even when addObject() gave no root, so the problems it finds are collected
        // as well.
        ok = builder.finish() && root;
        if (ok) {
            // Placed before the creation pass below, so whatever that pass runs finds the object
            // where the caller asked for it.
            root->transform().setPosition(position);
            root->transform().setRotation(rotation);
        }
    }
    if (!ok) {
        for (const auto& e : errors.all()) Log::error(e.str());
        // The builder worked directly in the live scene, so a half-built root must be taken out
        // again. This happens after the builder is gone and before any creation pass.
        if (root) engine.destroyImmediate(*root);
        return nullptr;
    }
    SceneAssembly::creationPass(engine, *root);
    return root;
}

// Builds each scene and template into a temporary Scene that is dropped at the end of its turn,
// and never runs a creation pass on it. runChecks() follows only a successful finish(). Problems
// are collected over all the content, not just up to the first failure.
ContentErrors ContentLibrary::validateAll(Engine& engine) const {
    ContentErrors errors;
    for (const auto& entry : buildList_) {
        ContentPath file = contentPath(root_, entry.file);
        if (!file) {
            errors.add(ContentError{"build.json", "/scenes", file.problem});
            continue;
        }
        auto doc = content::readJson(file.path, entry.file, errors);
        if (!doc) continue;
        Scene scene(engine, entry.name, 0);
        SceneBuilder builder(*this, engine, scene, errors);
        builder.addSceneDocument(*doc, entry.file);
        if (builder.finish()) builder.runChecks();
    }
    // Filled by the template loop and examined after it, because a cycle can be seen only once the
    // templates' edges are known together.
    SpawnGraph spawns;
    for (const auto& [name, doc] : templates_) {
        // A template with parameters to give is checked where it is used, with what it is given.
        if (const json* parameters = templateParameters(name);
            parameters &&
            std::any_of(parameters->begin(), parameters->end(), [](const json& v) { return v.is_null(); }))
            continue;
        // Declared before the builder, which refers to it, so that the builder is destroyed first.
        // Parameters take their defaults here: {"speed": 3} is built with 3, while {"speed": 3,
        // "target": null} was skipped above because nothing supplies the target.
        Scene scratch(engine, "(template " + name + ")", -1);
        SceneBuilder builder(*this, engine, scratch, errors);
        builder.addObject({{"template", name}}, "templates/" + name + ".json", "", nullptr);
        if (builder.finish()) builder.runChecks();
        spawns[name] = builder.templatesNamed();
    }
    reportSpawnCycles(spawns, errors);
    // A scene and a template that both instance a broken template report its problem once.
    ContentErrors once;
    std::set<std::string> seen;
    // Errors count as the same when their whole printed text matches. The first one is kept, so
    // the order in which problems were found is preserved.
    for (const auto& e : errors.all())
        if (seen.insert(e.str()).second) once.add(e);
    return once;
}

}  // namespace cb
