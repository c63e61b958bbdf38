/*
 * Turns parsed scene JSON into objects and components in two passes. Pass one (`addSceneDocument`,
 * `addObject`) creates the objects, follows includes, instances templates and creates components,
 * but only records their field values in `assignments_` and `fills_`. Pass two (`finish`) loads
 * those values once the objects exist, so a reference may name something built later; `runChecks`
 * reads the loaded fields and therefore belongs after it. The passes share `file_`, `current_` and
 * `scope_`, which say where errors are located and what relative references and ids mean, so they
 * must be set before any value is handled. The recorded entries are raw pointers into JSON, so
 * documents and expanded copies have to stay alive until `finish` is done. Problems are collected
 * rather than thrown, and a shared budget with object and byte counts stops a build that grows too
 * large.
 */
#include "platform/content/SceneBuilder.h"
#include "platform/content/ContentJson.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/ContentPath.h"
#include "platform/content/DrawnShapeCheck.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/MessageText.h"

namespace cb {

using nlohmann::json;

namespace {

std::string quote(std::string_view s) { return quoteForMessage(s); }

// Extends a location pointer by one step. The key is escaped because keys of "set" and "fill" are
// themselves paths such as "/Room/Door:Lock", whose slashes would otherwise read as further steps.
std::string at(const std::string& pointer, std::string_view key) {
    return pointer + "/" + ContentErrors::escape(std::string(key));
}
std::string at(const std::string& pointer, std::size_t index) { return pointer + "/" + std::to_string(index); }

// Joins names for an error message; an empty list reads "none", so a message never ends in an
// empty pair of parentheses.
std::string listNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// The keys an ordinary object may carry. "template" is missing because its presence is what makes
// `buildObject` choose the instance list instead.
const char* const kObjectKeys[] = {"name",     "id",    "tag",        "active",  "position",
                                   "rotation", "scale", "components", "children"};
const char* const kInstanceKeys[] = {"template", "with",     "name",  "id",         "tag", "active",
                                     "position", "rotation", "scale", "components", "set", "children"};

// Accepts exactly three numbers. `out` is written only on success, so callers may reuse one
// variable for several keys.
bool readVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const auto& e : j)
        if (!e.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// "TARGET.Operation(argument)" split into its parts.
struct BindingText {
    // `arg` is the raw text between the parentheses. `hasArg` tells "Op()" from "Op": the first
    // has an empty argument, which `parseArg` then refuses, the second has none.
    std::string target, op, arg;
    bool hasArg = false;
};
// Splits a binding without looking anything up; null means the text does not have the right form.
// For "../Door.Open(2)" the argument is "2", the head "../Door.Open", and its last dot gives
// target "../Door" and operation "Open".
std::optional<BindingText> splitBinding(const std::string& text) {
    BindingText out;
    std::string head = text;
    if (!text.empty() && text.back() == ')') {
        // The first '(' opens the argument and the final ')' closes it, so a quoted text may
        // itself contain parentheses. Cutting the argument off before looking for the dot keeps a
        // dot in it, as in "Op(2.5)", from being taken for the separator.
        std::size_t open = text.find('(');
        if (open == std::string::npos) return std::nullopt;
        out.arg = text.substr(open + 1, text.size() - open - 2);
        out.hasArg = true;
        head = text.substr(0, open);
    }
    std::size_t dot = head.rfind('.');
    // Both sides of the dot must be non-empty; callers rely on this when they read
    // `target.front()`.
    if (dot == std::string::npos || dot == 0 || dot + 1 == head.size()) return std::nullopt;
    out.target = head.substr(0, dot);
    out.op = head.substr(dot + 1);
    // "./Child" and "../X" keep their dots in the target; an operation name has none
    if (out.op.find('/') != std::string::npos) return std::nullopt;
    return out;
}

// Reads the argument text as a literal: true, false, a quoted JSON string, an int or a float. The
// `false` passed to `json::parse` makes bad text yield a discarded value instead of an exception,
// and that fails every type test and ends as null.
std::optional<Arg> parseArg(const std::string& text) {
    if (text == "true") return Arg(true);
    if (text == "false") return Arg(false);
    if (!text.empty() && text.front() == '"') {
        json parsed = json::parse(text, nullptr, false);
        if (parsed.is_string()) return Arg(parsed.get<std::string>());
        return std::nullopt;
    }
    json parsed = json::parse(text, nullptr, false);
    // The way a number is written decides its type: "3" is an int, "3.0" and "3e0" are floats. A
    // whole number outside 32 bits, such as 5000000000, is refused rather than turned into a
    // float.
    if (parsed.is_number_integer() && text.find_first_of(".eE") == std::string::npos) {
        auto v = parsed.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return Arg(static_cast<int>(v));
    }
    if (parsed.is_number()) return Arg(parsed.get<float>());
    return std::nullopt;
}

}  // namespace

// The first scope is the one of the scene files themselves. Every included file uses it too, so
// ids are shared across includes, while each template instance gets a scope of its own.
SceneBuilder::SceneBuilder(const ContentLibrary& library, Engine& engine, Scene& scene, ContentErrors& errors)
    : library_(library), engine_(engine), scene_(scene), errors_(errors), building_(engine) {
    scopes_.push_back(std::make_unique<Scope>());
}

// Records a problem at `file_` and marks the build as failed. Whoever moves to another file must
// set `file_` first, or the message names the wrong one.
void SceneBuilder::error(const std::string& pointer, std::string message) {
    failed_ = true;
    errors_.add(ContentError{file_, pointer, std::move(message)});
}

// ---- pass one ------------------------------------------------------------------------------

void SceneBuilder::report(const content::Problems& problems) {
    // The content helpers return their problems with pointers only; the file comes from the
    // current `file_`.
    for (const auto& p : problems) error(p.pointer, p.message);
}

// Builds one scene file and, by recursion, the files it includes; depth 0 is the scene itself. The
// order is fixed: own objects first, then the fill is noted, then the includes run, so an included
// file's "under" can name objects its includer has just made. The document must outlive `finish`,
// because pointers into it are kept.
void SceneBuilder::addSceneDocument(const json& document, const std::string& file, int includeDepth) {
    file_ = file;
    if (!document.is_object()) {
        error("", "a scene file is an object with \"objects\" (and optionally \"include\")");
        return;
    }
    const bool included = includeDepth > 0;
    for (const auto& [key, value] : document.items()) {
        bool known = key == "objects" || key == "include" || key == "scene" || key == "fill" ||
                     (included && (key == "under" || key == "object"));
        if (!known)
            error(at("", key),
                  "unknown key " + quote(key) +
                      (included                            ? " (expected objects, object, under, fill, include)"
                       : key == "under" || key == "object" ? " (only an included file has \"under\" and \"object\")"
                                                           : " (expected objects, fill, include)"));
    }
    // The stack holds the files now being worked on, from the scene down to this one. It serves
    // only the search for cycles, so a file included twice side by side is not mistaken for one.
    includeStack_.push_back(file);
    SceneObject* under = nullptr;
    // "under" is looked up at once among the objects built so far, not in pass two, since the
    // parent is needed to create the objects. When it names nothing the whole file is skipped,
    // which avoids placing its objects at the root by mistake.
    if (auto it = document.find("under"); included && it != document.end()) {
        if (!it->is_string() || !it->get<std::string>().starts_with("/")) {
            error("/under", "expected the path of an object from a root, \"/Root/Child\"");
        } else if (!(under = scene_.find(it->get<std::string>()))) {
            std::vector<std::string> roots;
            for (SceneObject* o : built_) roots.push_back(o->name());
            error("/under", "no object at " + quote(it->get<std::string>()) +
                                " to place this file's objects under (roots: " + listNames(roots) + ")");
        }
        if (!under) {
            includeStack_.pop_back();
            return;
        }
    }
    // Places one top-level object of this file. Only objects without a parent join `built_`, so
    // that list holds roots. The depth count starts again at 1 even when `under` lies deep in the
    // tree.
    auto place = [&](const json& o, const std::string& pointer) -> SceneObject* {
        file_ = file;
        SceneObject* made = buildObject(o, pointer, under, scopes_.front().get(), 1);
        if (made && !under) built_.push_back(made);
        return made;
    };
    // The object made from "object", when there is one, becomes the base of this file's "fill".
    SceneObject* single = nullptr;
    if (auto it = document.find("object"); included && it != document.end()) single = place(*it, "/object");
    if (auto it = document.find("objects"); it != document.end()) {
        if (!it->is_array()) error("/objects", "expected a list of objects");
        else eachObject(*it, "/objects", [&](const json& o, const std::string& pointer) { place(o, pointer); });
    }
    file_ = file;
    // The fill is only noted here, because it may name components of files not yet included. Its
    // base decides what "./" and "../" mean in it: the file's single "object" first, otherwise the
    // object it was placed under, otherwise none.
    if (auto it = document.find("fill"); it != document.end())
        fills_.push_back({&*it, file, "/fill", single ? single : under, scopes_.front().get()});
    if (auto it = document.find("include"); it != document.end()) {
        file_ = file;
        if (!it->is_array()) {
            error("/include", "expected a list of file names");
            includeStack_.pop_back();
            return;
        }
        // Each entry names a file, or with a `*` in its file name every file of that folder whose
        // name matches, in name order.
        std::vector<std::pair<std::string, std::size_t>> names;
        for (std::size_t i = 0; i < it->size(); ++i) {
            file_ = file;
            const json& name = (*it)[i];
            if (!name.is_string()) {
                error(at("/include", i), "expected a file name");
                continue;
            }
            const std::string written = name.get<std::string>();
            if (written.find('*') == std::string::npos) {
                names.emplace_back(written, i);
                continue;
            }
            std::string problem;
            std::vector<std::string> matched = matchingFiles(written, problem);
            if (!problem.empty()) error(at("/include", i), problem);
            for (std::string& m : matched) names.emplace_back(std::move(m), i);
        }
        for (const auto& [written, i] : names) {
            // Reported once, where the bound was passed.
            if (tooManyBytes_ || tooManyObjects_ || budget_.exhausted()) {
                includeStack_.pop_back();
                return;
            }
            file_ = file;
            // Normalised so that different spellings share one cache entry and one place in the
            // cycle search: "rooms/../hall.json" and "hall.json" both become "hall.json".
            std::string includedName = std::filesystem::path(written).lexically_normal().generic_string();
            if (std::find(includeStack_.begin(), includeStack_.end(), includedName) != includeStack_.end()) {
                std::string chain;
                for (const auto& f : includeStack_) chain += f + " -> ";
                error(at("/include", i), "the includes form a cycle: " + chain + includedName);
                continue;
            }
            // Bounds chains of distinct files, which the cycle search does not stop.
            if (includeDepth + 1 > content_limits::kMaxIncludeDepth) {
                error(at("/include", i), "includes nest deeper than " +
                                             std::to_string(content_limits::kMaxIncludeDepth) +
                                             " files (an include cycle?)");
                continue;
            }
            // A file included again is read once: its problems are reported once, and a file
            // included over and over costs its objects, not its reading.
            auto [cached, first] = includedFiles_.try_emplace(includedName);
            if (first) {
                // Checked as the author wrote it, so that a refusal names what the file says.
                ContentPath path = contentPath(library_.root(), written);
                if (!path) {
                    error(at("/include", i), path.problem);
                    continue;
                }
                std::error_code unreadable;  // the read below says what is wrong
                cached->second.bytes = std::filesystem::file_size(path.path, unreadable);
                // Counted before reading, so a file that would pass the byte limit is never
                // parsed.
                if (!unreadable && !countIncluded(cached->second.bytes, at("/include", i))) return;
                // The reader gets its own error list, named after the included file, since its
                // problems belong there and not to the include entry. They are copied over below,
                // which is why `failed_` has to be set by hand.
                ContentErrors readErrors(includedName);
                auto doc = content::readJson(path.path, includedName, readErrors);
                if (!doc) {
                    for (const auto& e : readErrors.all()) errors_.add(e);
                    failed_ = true;
                    continue;
                }
                // The parsed document is charged to the build budget once, when read; later
                // inclusions reuse it and pay only in counted bytes and in the objects they make.
                if (!spendOn(*doc, at("/include", i))) return;
                // Held by pointer so that the document keeps its address when the vector grows;
                // `assignments_` and `fills_` point into it.
                documents_.push_back(std::make_unique<json>(std::move(*doc)));
                cached->second.document = documents_.back().get();
            } else {
                if (!cached->second.document) continue;  // reported where it was first included
                // A repeated inclusion counts its bytes again although nothing is read, so many
                // includes of one large file still reach the limit.
                if (!countIncluded(cached->second.bytes, at("/include", i))) return;
            }
            addSceneDocument(*cached->second.document, includedName, includeDepth + 1);
        }
    }
    includeStack_.pop_back();
}

// Calls `build` for each object a list stands for, in order, with repeat entries replaced by their
// copies.
void SceneBuilder::eachObject(const json& list, const std::string& pointer,
                              const std::function<void(const json&, const std::string&)>& build) {
    for (std::size_t i = 0; i < list.size(); ++i) eachEntry(list[i], at(pointer, i), build);
}

// A plain entry goes straight to `build`. A repeat entry is expanded, and each copy is passed
// through here again because it may be a repeat itself. All copies share one location: those of
// "/objects/2" are reported at "/objects/2/each".
void SceneBuilder::eachEntry(const json& entry, const std::string& pointer,
                             const std::function<void(const json&, const std::string&)>& build) {
    if (!content::isRepeat(entry)) {
        build(entry, pointer);
        return;
    }
    content::Problems problems;
    auto copies = content::expandRepeat(entry, pointer, problems, copies_, budget_);
    report(problems);
    // Nothing is built from an expansion that had problems, so one mistake in the pattern is not
    // followed by an error for every copy.
    if (!problems.empty() || budget_.exhausted()) return;
    for (json& copy : copies) {
        // The copy is moved into `documents_` before it is built, because components record
        // pointers to their values inside it and those are read only in `finish`.
        documents_.push_back(std::make_unique<json>(std::move(copy)));
        eachEntry(*documents_.back(), at(pointer, "each"), build);
    }
}

// Builds a single object from outside any scene file, in the file-level scope. The result joins
// `built_` whether or not it has a parent. The JSON must stay alive until `finish`, as for a scene
// document.
SceneObject* SceneBuilder::addObject(const json& object, const std::string& file, const std::string& pointer,
                                     SceneObject* parent) {
    file_ = file;
    SceneObject* o = buildObject(object, pointer, parent, scopes_.front().get(), 1);
    if (o) built_.push_back(o);
    return o;
}

// Builds one object with its components and children, or hands an entry with "template" to
// `buildInstance`. Null means no object was made. Lesser problems, such as an unknown key or a bad
// name, are reported and the object is built anyway, so that one run finds as many problems as it
// can.
SceneObject* SceneBuilder::buildObject(const json& object, const std::string& pointer, SceneObject* parent,
                                       Scope* scope, int depth) {
    if (!object.is_object()) {
        error(pointer, "expected an object");
        return nullptr;
    }
    if (depth > content_limits::kMaxDepth) {
        error(pointer, "objects nest deeper than " + std::to_string(content_limits::kMaxDepth));
        return nullptr;
    }
    // Once a limit has been passed the rest of the tree is skipped silently; the message was given
    // where it happened.
    if (tooManyObjects_ || budget_.exhausted()) return nullptr;
    const bool isInstance = object.contains("template");
    for (const auto& [key, value] : object.items()) {
        bool known = isInstance
                         ? std::find(std::begin(kInstanceKeys), std::end(kInstanceKeys), key) != std::end(kInstanceKeys)
                         : std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) != std::end(kObjectKeys);
        if (!known)
            error(at(pointer, key),
                  "unknown key " + quote(key) +
                      (!isInstance && key == "with" ? " (\"with\" gives a template instance its parameters)" : ""));
    }

    SceneObject* built = nullptr;
    if (isInstance) {
        built = buildInstance(object, pointer, parent, scope, depth);
        if (!built) return nullptr;
    } else {
        std::string name = "Object";
        if (auto it = object.find("name"); it != object.end()) {
            if (it->is_string()) name = it->get<std::string>();
            else error(at(pointer, "name"), "expected a text");
        }
        // Paths are split at '/', so an object with a slash in its name could not be reached by
        // one.
        if (name.find('/') != std::string::npos) error(at(pointer, "name"), "a name cannot contain '/'");
        // Counted before creation, so the object that would pass the limit is never made.
        if (!countObject(pointer)) return nullptr;
        built = &engine_.createObjectIn(scene_, name, parent);
        // The name was already given at creation, hence `false`: only tag, active and the
        // transform are read here.
        applyObjectProperties(object, pointer, *built, false);
        if (auto it = object.find("id"); it != object.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) error(at(pointer, "id"), "expected a text");
            else if (scope->ids.count(it->get<std::string>()))
                error(at(pointer, "id"), "the id " + quote(it->get<std::string>()) + " is given twice");
            else scope->ids[it->get<std::string>()] = built;
        }
        if (auto it = object.find("components"); it != object.end())
            buildComponents(*it, at(pointer, "components"), *built, scope);
    }

    // Runs for instances too: their "children" are added to those the template built, and resolve
    // ids in the includer's scope, not the template's.
    if (auto it = object.find("children"); it != object.end()) {
        if (!it->is_array()) error(at(pointer, "children"), "expected a list of objects");
        else
            eachObject(*it, at(pointer, "children"), [&](const json& child, const std::string& here) {
                buildObject(child, here, built, scope, depth + 1);
            });
    }
    return built;
}

// Builds a template's object under `parent` and then applies what the instance changes. Parameters
// are settled first, next the template is built in a scope of its own, and last come "set", the
// instance's own properties, its components and its id. Since the properties follow "set", a name
// or position written on the instance wins over one set through ".".
SceneObject* SceneBuilder::buildInstance(const json& object, const std::string& pointer, SceneObject* parent,
                                         Scope* scope, int depth) {
    const json& name = object["template"];
    const json* templ = name.is_string() ? library_.templateDocument(name.get<std::string>()) : nullptr;
    if (!templ) {
        error(at(pointer, "template"),
              name.is_string() ? "no template named " + quote(name.get<std::string>()) : "expected a template name");
        return nullptr;
    }
    const std::string templateName = name.get<std::string>();
    const std::string templateFile = "templates/" + templateName + ".json";

    // Parameters: the template's defaults, then what the instance gives.
    const json* parameters = library_.templateParameters(templateName);
    const json* given = object.contains("with") ? &object["with"] : nullptr;
    if (given && !given->is_object()) {
        error(at(pointer, "with"), "expected {parameter: value}");
        return nullptr;
    }
    if (given && !parameters) {
        if (!given->empty()) {
            error(at(pointer, "with"), "the template " + quote(templateName) + " takes no parameters");
            return nullptr;
        }
        given = nullptr;  // "with": {} gives nothing, as if it were not written
    }
    // Collects the final value of each parameter: given values first, then defaults for the rest.
    // With parameters {"size": 1, "key": null}, the instance {"key": "red"} yields key "red" and
    // size 1, while {"size": 2} is refused because "key" is never given. Every wrong or absent
    // name is reported before the instance is abandoned.
    if (parameters) {
        content::Names names;
        bool ok = true;
        std::vector<std::string> declared;
        for (const auto& [key, value] : parameters->items()) declared.push_back(key);
        if (given)
            for (const auto& [key, value] : given->items()) {
                if (!parameters->contains(key)) {
                    error(at(at(pointer, "with"), key), "the template " + quote(templateName) + " has no parameter " +
                                                            quote(key) + " (parameters: " + listNames(declared) + ")");
                    ok = false;
                } else {
                    names[key] = value;
                }
            }
        for (const auto& [key, value] : parameters->items()) {
            if (names.count(key)) continue;
            if (value.is_null()) {
                // Located at "with" when there is one, otherwise at the instance, since there is
                // no "with" to point to.
                error(given ? at(pointer, "with") : pointer,
                      "the parameter " + quote(key) + " of the template " + quote(templateName) + " is never given");
                ok = false;
            } else {
                names[key] = value;
            }
        }
        if (!ok) return nullptr;
        content::Problems problems;
        std::string savedFile = file_;
        // Problems of the substitution lie in the template's text, so the file is switched while
        // they are reported and then put back.
        file_ = templateFile;
        // Substitution works on a copy, because the library's document is shared by all instances.
        // Without parameters that document is used directly.
        auto copy = std::make_unique<json>(content::substitute(*templ, names, "/object", problems, budget_));
        report(problems);
        file_ = savedFile;
        if (!problems.empty() || budget_.exhausted()) return nullptr;
        // The copy must outlive this call: the components built from it keep pointers to their
        // values.
        documents_.push_back(std::move(copy));
        templ = documents_.back().get();
    }

    // The template's own ids are its own; the instance's scope sits inside the includer's.
    scopes_.push_back(std::make_unique<Scope>());
    Scope* inner = scopes_.back().get();
    // An id is searched from the inner scope outwards, so the template's contents may also name
    // objects of the file that uses it, while its own ids stay hidden from that file.
    inner->outer = scope;
    if (!enterTemplate(templateName, at(pointer, "template"))) return nullptr;
    std::string savedFile = file_;
    file_ = templateFile;
    // The template's root takes the instance's place, hence the same `depth`. That root may be an
    // instance of another template, in which case this function is entered again.
    SceneObject* built = buildObject(*templ, "/object", parent, inner, depth);
    // Pairs with the push in `enterTemplate` and has to run before any return below it, or later
    // instances of this template would look like cycles.
    instancing_.pop_back();
    file_ = savedFile;
    if (!built) return nullptr;
    // Uses the inner scope, so values in "set" can refer to the template's ids, although their
    // errors are located in the including file.
    if (auto it = object.find("set"); it != object.end())
        buildInstanceOverrides(*it, at(pointer, "set"), *built, inner, templateName);
    applyObjectProperties(object, pointer, *built, true);
    // Components added by the instance belong to the including file and so use the outer scope.
    if (auto it = object.find("components"); it != object.end())
        buildComponents(*it, at(pointer, "components"), *built, scope);
    // The instance's id goes into the includer's scope, where its neighbours can find it. The same
    // object may also have an id inside the template; the two do not meet.
    if (auto it = object.find("id"); it != object.end() && it->is_string()) scope->ids[it->get<std::string>()] = built;
    return built;
}

// Applies only the keys that are present, so what a template has set stays unless the instance or
// patch names it. `isInstance` adds "name", which an ordinary object received when it was created.
void SceneBuilder::applyObjectProperties(const json& object, const std::string& pointer, SceneObject& target,
                                         bool isInstance) {
    if (isInstance) {
        if (auto it = object.find("name"); it != object.end()) {
            if (it->is_string()) target.setName(it->get<std::string>());
            else error(at(pointer, "name"), "expected a text");
        }
    }
    if (auto it = object.find("tag"); it != object.end()) {
        if (it->is_string()) target.setTag(it->get<std::string>());
        else error(at(pointer, "tag"), "expected a text");
    }
    if (auto it = object.find("active"); it != object.end()) {
        if (it->is_boolean()) target.setActive(it->get<bool>());  // inside the build: the flag only, no hooks
        else error(at(pointer, "active"), "expected true or false");
    }
    Vec3 v;
    if (auto it = object.find("position"); it != object.end()) {
        if (readVec3(*it, v)) target.transform().setLocalPosition(v);
        else error(at(pointer, "position"), "expected three numbers [x, y, z]");
    }
    if (auto it = object.find("rotation"); it != object.end()) {
        if (readVec3(*it, v)) target.transform().setLocalEulerAngles(v);
        else error(at(pointer, "rotation"), "expected three numbers [x, y, z] (Euler angles in degrees)");
    }
    if (auto it = object.find("scale"); it != object.end()) {
        if (readVec3(*it, v)) target.transform().setLocalScale(v);
        else error(at(pointer, "scale"), "expected three numbers [x, y, z]");
    }
}

// Creates the components of a list and leaves their fields for pass two. A bad entry is reported
// and skipped while the others are still built; only an exhausted budget ends the list.
void SceneBuilder::buildComponents(const json& list, const std::string& pointer, SceneObject& object, Scope* scope) {
    if (!list.is_array()) {
        error(pointer, "expected a list of components");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& entry = list[i];
        std::string here = at(pointer, i);
        if (!entry.is_object() || !entry.contains("class") || !entry["class"].is_string()) {
            error(here, "a component is an object with a \"class\"");
            continue;
        }
        const std::string className = entry["class"].get<std::string>();
        const ClassInfo* info = ClassInfo::find(std::string_view(className));
        if (!info) {
            error(at(here, "class"), "unknown class " + quote(className));
            continue;
        }
        if (!spend(content::BuildBudget::kComponentBytes, here)) return;
        // Made from the class's registered factory and hooks, so a class can be used in content
        // only when `ClassInfo` knows it.
        Component& c = engine_.addComponent(object, info->create(), info, info->hooks);
        if (auto it = entry.find("enabled"); it != entry.end()) {
            if (it->is_boolean()) c.setEnabled(it->get<bool>());
            else error(at(here, "enabled"), "expected true or false");
        }
        // Stores the address of the entry, not a copy, together with the file, object and scope
        // that were current. `finish` restores these, because by then the builder has moved on to
        // other files.
        assignments_.push_back({&c, &entry, file_, here, &object, scope});
        // One origin per created component, for `runChecks`. `assignments_` cannot serve for that,
        // since overrides add further entries for the same component.
        origins_.push_back({&c, file_, here});
    }
}

namespace {

std::string componentNames(const SceneObject& o) {
    std::vector<std::string> names;
    for (const auto& c : o.components())
        if (c->classInfo()) names.push_back(c->classInfo()->name);
    return listNames(names);
}

// Why `path` names nothing in a template: the first name that is missing, and what is there.
std::string missingObject(const SceneObject& root, const std::string& path, const std::string& templateName) {
    const SceneObject* at = &root;
    std::string_view rest = path;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view step = rest.substr(0, slash);
        const SceneObject* next = at->findChild(step);
        if (!next) break;
        at = next;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    std::vector<std::string> children;
    for (const SceneObject* c : at->children()) children.push_back(c->name());
    return "the template " + quote(templateName) + " has no object " + quote(path) + " (the children of " +
           quote(at->name()) + ": " + listNames(children) + ")";
}

// The keys a patch leaves to `applyObjectProperties`; they are listed here so that
// `applyObjectPatch` does not call them unknown.
const char* const kPatchKeys[] = {"name", "tag", "active", "position", "rotation", "scale"};

}  // namespace

// Applies an instance's "set" in two steps: first every key is resolved to a target, then the
// changes are made. Doing both at once would let a patch that renames "Door" break a later key
// "Door/Handle".
void SceneBuilder::buildInstanceOverrides(const json& set, const std::string& pointer, SceneObject& root, Scope* scope,
                                          const std::string& templateName) {
    if (!set.is_object()) {
        error(pointer, "expected {\"path\": {what changes}} or {\"[path:]Class\": {field: value}}");
        return;
    }
    // Every path is found among the template's own names before anything renames an object.
    struct Change {
        SceneObject* target;
        std::string className;  // empty: a change to the object itself
        const json* values;
        std::string pointer;
    };
    std::vector<Change> changes;
    for (const auto& [key, values] : set.items()) {
        std::string here = at(pointer, key);
        if (!values.is_object()) {
            error(here, "expected an object");
            continue;
        }
        // With a colon the part after it is a class and the part before it a path: "Arm/Hand:Grip"
        // is the Grip component of Arm/Hand, and ":Grip" or ".:Grip" the one on the root.
        std::size_t colon = key.rfind(':');
        if (colon != std::string::npos) {
            std::string path = key.substr(0, colon);
            SceneObject* target = path.empty() || path == "." ? &root : root.find(path);
            if (!target) error(here, missingObject(root, path, templateName));
            else changes.push_back({target, key.substr(colon + 1), &values, here});
            continue;
        }
        // A class name alone means the component of the template's root object.
        if (ClassInfo::find(std::string_view(key)) && root.getComponent(key)) {
            changes.push_back({&root, key, &values, here});
            continue;
        }
        SceneObject* target = key == "." ? &root : root.find(key);
        if (!target) {
            if (ClassInfo::find(std::string_view(key)))
                error(here, quote(root.name()) + " has no " + key + " (its components: " + componentNames(root) + ")");
            else error(here, missingObject(root, key, templateName));
            continue;
        }
        changes.push_back({target, "", &values, here});
    }
    // The changes run in the order of the JSON object, which nlohmann::json keeps sorted by key,
    // so it is not the order in which they were written.
    for (const Change& c : changes) {
        if (c.className.empty()) applyObjectPatch(*c.values, c.pointer, *c.target, scope);
        else overrideComponent(*c.target, c.className, *c.values, c.pointer, scope);
    }
}

// Changes one object inside a template instance: adds components and children, overrides fields of
// existing components and finally sets the object's own properties. Ids in the added parts belong
// to the template's scope.
void SceneBuilder::applyObjectPatch(const json& patch, const std::string& pointer, SceneObject& target, Scope* scope) {
    // Added components first, so that the same change can set their fields.
    if (auto it = patch.find("components"); it != patch.end())
        buildComponents(*it, at(pointer, "components"), target, scope);
    for (const auto& [key, value] : patch.items()) {
        std::string here = at(pointer, key);
        // Left for `applyObjectProperties` at the end of this function.
        if (std::find(std::begin(kPatchKeys), std::end(kPatchKeys), key) != std::end(kPatchKeys)) continue;
        if (key == "components") {
            continue;
        } else if (key == "children") {
            if (!value.is_array()) error(here, "expected a list of objects");
            else
                eachObject(value, here,
                           [&](const json& child, const std::string& p) { buildObject(child, p, &target, scope, 2); });
        } else if (ClassInfo::find(std::string_view(key))) {
            overrideComponent(target, key, value, here, scope);
        } else {
            error(here, "unknown key " + quote(key) +
                            " (an object of a template takes name, tag, active, position, rotation, scale, components, "
                            "children, or the class of one of its components)");
        }
    }
    // Comes last, so messages raised by the steps above still call the object by the name the
    // template gave it.
    applyObjectProperties(patch, pointer, target, true);
}

// Records new field values for a component that already exists. They join `assignments_` after the
// template's own entry, and `finish` works in that order, so a field named in both is loaded a
// second time with the override. "enabled" is no field and takes effect at once.
void SceneBuilder::overrideComponent(SceneObject& target, const std::string& className, const json& values,
                                     const std::string& pointer, Scope* scope) {
    Component* found = target.getComponent(className);
    if (!found) {
        error(pointer,
              quote(target.name()) + " has no " + className + " (its components: " + componentNames(target) + ")");
        return;
    }
    if (!values.is_object()) {
        error(pointer, "expected {field: value}");
        return;
    }
    if (auto it = values.find("enabled"); it != values.end()) {
        if (it->is_boolean()) found->setEnabled(it->get<bool>());
        else error(at(pointer, "enabled"), "expected true or false");
    }
    assignments_.push_back({found, &values, file_, pointer, &target, scope});
}

// Pushes the template on the stack of those being instanced; on true the caller must pop it again.
// If A contains B and B contains A, the stack holds A, B when A returns, and the message reads "A
// -> B -> A".
bool SceneBuilder::enterTemplate(const std::string& name, const std::string& pointer) {
    if (auto it = std::find(instancing_.begin(), instancing_.end(), name); it != instancing_.end()) {
        std::string ring;
        for (; it != instancing_.end(); ++it) ring += *it + " -> ";
        error(pointer, "the template " + quote(name) + " instances itself (" + ring + name + ")");
        return false;
    }
    // Limits long chains of different templates, which the search above lets through.
    if (instancing_.size() >= static_cast<std::size_t>(content_limits::kMaxTemplateNesting)) {
        error(pointer, "templates instance one another more than " +
                           std::to_string(content_limits::kMaxTemplateNesting) + " deep (" + instancing_.front() +
                           " -> ... -> " + name + ")");
        return false;
    }
    instancing_.push_back(name);
    return true;
}

// Charges the build budget. False tells the caller to stop without adding an error: the refusal is
// reported here, when `takeRefusal` says that it is still due.
bool SceneBuilder::spend(std::uintmax_t bytes, const std::string& pointer) {
    if (budget_.spend(bytes)) return true;
    if (budget_.takeRefusal()) error(pointer, content::BuildBudget::refusal());
    return false;
}

bool SceneBuilder::spendEach(std::uintmax_t count, std::uintmax_t bytes, const std::string& pointer) {
    if (budget_.spendEach(count, bytes)) return true;
    if (budget_.takeRefusal()) error(pointer, content::BuildBudget::refusal());
    return false;
}

bool SceneBuilder::spendOn(const json& value, const std::string& pointer) {
    if (budget_.spendOn(value)) return true;
    if (budget_.takeRefusal()) error(pointer, content::BuildBudget::refusal());
    return false;
}

// Charges and counts one object; it must succeed before the object is created. The flag keeps the
// message to one and makes `buildObject` and the include loop stop early.
bool SceneBuilder::countObject(const std::string& pointer) {
    if (!spend(content::BuildBudget::kObjectBytes, pointer)) return false;
    if (objectsMade_ < content_limits::kMaxBuildObjects) {
        ++objectsMade_;
        return true;
    }
    if (!tooManyObjects_)
        error(pointer, "the scene makes more than " + std::to_string(content_limits::kMaxBuildObjects) +
                           " objects with this one (includes and template instances counted)");
    tooManyObjects_ = true;
    return false;
}

bool SceneBuilder::countIncluded(std::uintmax_t size, const std::string& pointer) {
    // Compared by subtraction because adding a very large size could wrap around. `bytesIncluded_`
    // never exceeds the limit, so the difference cannot wrap either. With a limit of 100 and 70
    // counted, a file of 40 is refused since 40 > 30.
    if (size <= content_limits::kMaxIncludedBytes - bytesIncluded_) {
        bytesIncluded_ += size;
        return true;
    }
    if (!tooManyBytes_)
        error(pointer, "the included files come to more than " + std::to_string(content_limits::kMaxIncludedBytes) +
                           " bytes with this one (each inclusion counted)");
    tooManyBytes_ = true;
    return false;
}

namespace {
// `*` stands for any run of characters, none included, within one file name.
bool matchesPattern(std::string_view pattern, std::string_view name) {
    // `star` is the position of the latest '*' and `resume` the place in the name where its run
    // currently ends. On a mismatch the star takes one more character and matching starts again
    // after it. For "a*b" and "abcb" the star first takes nothing, fails at 'c', and ends up
    // taking "bc". Going back to the latest star is enough; earlier ones need no second try.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up; what remains of the pattern may only be stars, which match nothing.
    return p == pattern.size();
}
}  // namespace

// Lists the files of one folder, sub-folders not included, that match the pattern. `problem` stays
// untouched on success. Names come back with the folder as it was written, so they go through the
// same checks as a name written out in full.
std::vector<std::string> SceneBuilder::matchingFiles(const std::string& pattern, std::string& problem) const {
    const std::filesystem::path given(pattern);
    const std::string folder = given.parent_path().generic_string();
    const std::string files = given.filename().generic_string();
    if (folder.find('*') != std::string::npos) {
        problem = quote(pattern) + ": a * stands in the file name only, not in its folder";
        return {};
    }
    // An empty folder means the content root itself, which is passed as ".".
    ContentPath path = contentPath(library_.root(), folder.empty() ? "." : folder);
    if (!path) {
        problem = quote(pattern) + ": " + path.problem;
        return {};
    }
    std::vector<std::string> found;
    std::error_code ec;
    // The error-code forms keep a missing or unreadable folder from throwing; the loop then ends
    // and the pattern counts as matching no file.
    for (std::filesystem::directory_iterator entry(path.path, ec), end; !ec && entry != end; entry.increment(ec)) {
        std::error_code kind;
        if (!entry->is_regular_file(kind)) continue;
        const std::string name = entry->path().filename().generic_string();
        if (matchesPattern(files, name)) found.push_back(folder.empty() ? name : folder + "/" + name);
    }
    // Directory order is unspecified. Sorting makes the build order the same everywhere, which
    // matters because a later file may be placed under an object of an earlier one.
    std::sort(found.begin(), found.end());
    if (found.empty()) problem = quote(pattern) + " matches no file";
    return found;
}

// ---- pass two ------------------------------------------------------------------------------

namespace {

// The most entries a list filled by index may have; far beyond any level count.
constexpr long long kMaxFilledEntries = 10000;

// Passes problems found by a class's checks on to the builder's errors, located at the component
// or at one of its fields.
class Checker final : public CheckContext {
public:
    Checker(ContentErrors& errors, std::string file, std::string pointer, bool& failed)
        : errors_(errors), file_(std::move(file)), pointer_(std::move(pointer)), failed_(failed) {}
    void problem(const std::string& field, std::string message) override {
        failed_ = true;
        errors_.add(ContentError{file_, field.empty() ? pointer_ : pointer_ + "/" + field, std::move(message)});
    }

private:
    ContentErrors& errors_;
    std::string file_, pointer_;
    // Refers to the builder's own flag, so a problem found by a check also marks the build as
    // failed. A checker must not outlive its builder.
    bool& failed_;
};

}  // namespace

// Runs pass two: the recorded assignments in the order they were made, then the fills. True means
// that nothing has failed since the builder was created, pass one included.
bool SceneBuilder::finish() {
    for (const Assignment& a : assignments_) {
        if (budget_.exhausted()) break;  // reported where it ran out
        file_ = a.file;
        // The object and scope of this assignment give "./", "../" and "#id" their meaning while
        // its fields load.
        current_ = a.object;
        scope_ = a.scope;
        for (const auto& [key, value] : a.values->items()) {
            // Both were dealt with in pass one, when the component was created or overridden.
            if (key == "class" || key == "enabled") continue;
            loadField(*a.component, key, value, at(a.pointer, key));
        }
    }
    // Fills come after every assignment, because they check `given_` to see which fields already
    // have a value.
    if (!budget_.exhausted()) applyFills();
    current_ = nullptr;
    scope_ = nullptr;
    return !failed_;
}

// Runs the checks of each built component's class on its loaded fields, so `finish` has to come
// first. Bindings are checked from the other end as well: the target's class judges them, but a
// problem is located at the component that holds the binding.
void SceneBuilder::runChecks() {
    for (const Origin& o : origins_) {
        const ClassInfo* info = o.component->classInfo();
        if (!info) continue;
        Checker checker(errors_, o.file, o.pointer, failed_);
        for (const auto& check : info->checks) check(*o.component, checker);
        for (const FieldInfo& f : info->fields) {
            // Only single fields of the BindingList type are wanted, and the cast below depends on
            // this test.
            if (f.isList || f.typeName != field::Traits<BindingList>::name) continue;
            const auto* bindings = static_cast<const BindingList*>(f.locate(*o.component, f.member));
            for (std::size_t i = 0; i < bindings->entries().size(); ++i) {
                const Binding& b = bindings->entries()[i];
                const Component* target = b.target.get();
                const ClassInfo* targetInfo = target ? target->classInfo() : nullptr;
                if (!targetInfo) continue;
                // The location is the field and the entry's index; the third binding of a field
                // "onPress" is reported as "onPress/2".
                for (const auto& check : targetInfo->bindingChecks)
                    check(*target, b, f.name + "/" + std::to_string(i), checker);
            }
        }
        checkDrawnShape(*o.component, library_.resources(), checker);
    }
}

// Loads one whole field and notes in `given_` where it came from, so that fills can detect a
// second value. Called for assignments and for fills without an index.
void SceneBuilder::loadField(Component& component, const std::string& key, const json& value,
                             const std::string& pointer) {
    const ClassInfo* info = component.classInfo();
    const FieldInfo* field = info->field(key);
    if (!field) {
        std::vector<std::string> names;
        for (const auto& f : info->fields) names.push_back(f.name);
        error(pointer, info->name + " has no field " + quote(key) + " (fields: " + listNames(names) + ")");
        return;
    }
    Given& given = given_[{&component, key}];
    // A later assignment to the same field replaces the note, so messages point to the value that
    // counts. A size of -1 means no list length is known.
    given = {file_, pointer, -1, false};
    // {"size": N} on a list: N empty entries, for included files to fill one by one.
    if (field->isList && value.is_object() && value.size() == 1 && value.contains("size")) {
        const json& n = value["size"];
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > kMaxFilledEntries) {
            error(at(pointer, "size"), "expected a number of entries from 0 to " + std::to_string(kMaxFilledEntries));
            return;
        }
        if (!spendEach(n.get<std::uint64_t>(), content::BuildBudget::kEntryBytes, pointer)) return;
        // Emptied first, so that entries loaded by an earlier assignment, such as the template's
        // own list, do not survive in the declared one.
        field->resize(component, 0);
        field->resize(component, static_cast<std::size_t>(n.get<long long>()));
        given.size = n.get<long long>();
        // Marks the list as open to fills by index; a list written out in full is closed to them.
        given.declared = true;
        return;
    }
    // `prepared` refers either to `value` or to `storage`, so `storage` has to live until the load
    // is done.
    json storage;
    const json& prepared = prepare(*field, value, pointer, storage);
    // The component keeps its own copy of what it is given.
    if (budget_.exhausted() || !spendOn(prepared, pointer)) return;
    // Read by `knowsTemplate`, which the field may call back during the load and which receives no
    // pointer itself.
    fieldPointer_ = pointer;
    field->load(component, prepared, *this, pointer);
    if (field->isList && prepared.is_array()) given.size = static_cast<long long>(prepared.size());
}

const json& SceneBuilder::prepare(const FieldInfo& field, const json& value, const std::string& pointer,
                                  json& storage) {
    const json* v = &value;
    if (content::containsRepeat(value)) {
        content::Problems problems;
        storage = content::expandValue(value, pointer, problems, copies_, budget_);
        report(problems);
        v = &storage;
        if (budget_.exhausted()) return *v;
    }
    // "REF/*" (or "REF/*:Class"): the children of REF, in order.
    if (field.isList && v->is_string()) {
        const std::string text = v->get<std::string>();
        std::size_t star = text.find("/*");
        bool whole = star != std::string::npos && (star + 2 == text.size() || text[star + 2] == ':');
        if (whole) {
            std::string suffix = text.substr(star + 2);
            // If the base is missing the error is already recorded, and the field goes on with an
            // empty list.
            SceneObject* base = resolveObject(text.substr(0, star), pointer);
            json list = json::array();
            if (base)
                for (SceneObject* child : base->children()) {
                    // Each entry is a name here, a place in the list of listed objects, and then
                    // the field's entry.
                    if (!spend(content::BuildBudget::kEntryBytes + 16 + suffix.size(), pointer)) break;
                    listed_.push_back(child);
                    // Each child is written as a marker byte, its index in `listed_` and the
                    // suffix; `resolveObjectQuiet` reads the index back. An index, unlike a path,
                    // still tells children of the same name apart.
                    list.push_back("\x01" + std::to_string(listed_.size() - 1) + suffix);
                }
            storage = std::move(list);
            v = &storage;
        }
    }
    return *v;
}

// Finds the component a fill key means. "REF:Class" names it in full, a reference alone works when
// the object has exactly one registered component, and a class name alone works when the scene has
// exactly one of that class. Anything ambiguous is an error, never a choice of the first.
Component* SceneBuilder::fillTarget(const std::string& target, const std::string& pointer) {
    if (target.empty()) {
        error(pointer, "expected a component: \"REF:Class\" or a class name");
        return nullptr;
    }
    const char first = target.front();
    if (first == '/' || first == '#' || first == '.') {
        if (target.find(':') != std::string::npos)
            return resolveComponent(
                target, pointer, [](Component*) { return true; }, "component");
        SceneObject* object = resolveObject(target, pointer);
        if (!object) return nullptr;
        std::vector<Component*> registered;
        for (const auto& c : object->components())
            if (c->classInfo()) registered.push_back(c.get());
        if (registered.size() == 1) return registered.front();
        error(pointer,
              quote(object->path()) + " has " + std::to_string(registered.size()) +
                  " components; name the one meant, \"REF:Class\" (its components: " + componentNames(*object) + ")");
        return nullptr;
    }
    const ClassInfo* info = ClassInfo::find(std::string_view(target));
    if (!info) {
        error(pointer, "unknown class " + quote(target) + " (a target is a class name or a reference)");
        return nullptr;
    }
    std::vector<Component*> all;
    scene_.forEachObject([&](SceneObject& o) {
        for (const auto& c : o.components())
            if (c->classInfo() == info) all.push_back(c.get());
    });
    if (all.size() != 1) {
        error(pointer, std::to_string(all.size()) + " components of class " + info->name +
                           " in the scene; name the object that carries the one meant");
        return nullptr;
    }
    return all.front();
}

// Applies the "fill" sections of all files. A key is either "Field", which loads the whole field,
// or "Field[index]", which loads one list entry.
void SceneBuilder::applyFills() {
    // Where each entry was filled, kept across all files so that two files filling the same entry
    // are caught and both places can be named.
    std::map<std::pair<Component*, std::string>, std::map<long long, Given>> entries;
    for (const Fill& fill : fills_) {
        if (budget_.exhausted()) return;
        file_ = fill.file;
        current_ = fill.base;
        scope_ = fill.scope;
        if (!fill.values->is_object()) {
            error(fill.pointer, "expected {\"REF:Class\": {\"Field[index]\": value, \"Field\": value}}");
            continue;
        }
        for (const auto& [target, fields] : fill.values->items()) {
            std::string here = at(fill.pointer, target);
            Component* component = fillTarget(target, here);
            if (!component) continue;
            if (!fields.is_object()) {
                error(here, "expected {\"Field[index]\": value, \"Field\": value}");
                continue;
            }
            const ClassInfo* info = component->classInfo();
            for (const auto& [key, value] : fields.items()) {
                if (budget_.exhausted()) return;
                std::string where = at(here, key);
                std::string name = key;
                // -1 stands for a key without an index.
                long long index = -1;
                if (std::size_t open = key.find('['); open != std::string::npos) {
                    std::string digits = key.substr(open + 1, key.size() - open - 2);
                    // At most eight digits, so `std::stoll` cannot overflow or throw; the real
                    // upper bound is tested further down.
                    bool ok = key.back() == ']' && !digits.empty() && digits.size() < 9 &&
                              std::all_of(digits.begin(), digits.end(),
                                          [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
                    if (!ok) {
                        error(where, "an entry reads \"Field[index]\", the index a number from 0");
                        continue;
                    }
                    name = key.substr(0, open);
                    index = std::stoll(digits);
                }
                const FieldInfo* field = info->field(name);
                if (!field) {
                    std::vector<std::string> names;
                    for (const auto& f : info->fields) names.push_back(f.name);
                    error(where, info->name + " has no field " + quote(name) + " (fields: " + listNames(names) + ")");
                    continue;
                }
                auto givenAt = given_.find({component, name});
                if (index < 0) {
                    // A fill does not override: a field that already has a value, from its
                    // component or another fill, is refused.
                    if (givenAt != given_.end()) {
                        error(where, info->name + "." + name + " is given twice: here and at " + givenAt->second.file +
                                         ": " + givenAt->second.pointer);
                        continue;
                    }
                    loadField(*component, name, value, where);
                    continue;
                }
                if (!field->isList) {
                    error(where, info->name + "." + name + " is not a list");
                    continue;
                }
                const std::string entry = name + "[" + std::to_string(index) + "]";
                auto& filled = entries[{component, name}];
                if (auto other = filled.find(index); other != filled.end()) {
                    error(where, "the entry " + entry + " is filled twice: here and at " + other->second.file + ": " +
                                     other->second.pointer);
                    continue;
                }
                // The list was written out in full, so no index is acceptable. With three entries
                // given, [1] would be given twice and [5] lies past the end; only the message
                // differs.
                if (givenAt != given_.end() && !givenAt->second.declared) {
                    const Given& g = givenAt->second;
                    error(where, index < g.size
                                     ? "the entry " + entry + " is given twice: here and in the list at " + g.file +
                                           ": " + g.pointer
                                     : "the entry " + entry + " is past the end of the list given at " + g.file + ": " +
                                           g.pointer + " (" + std::to_string(g.size) + " entries)");
                    continue;
                }
                // The list was declared with {"size": N}: for N = 4 the indices 0 to 3 are
                // accepted and the list never grows.
                if (givenAt != given_.end() && index >= givenAt->second.size) {
                    error(where, "the entry " + entry + " is past the end of " + name + ", declared with " +
                                     std::to_string(givenAt->second.size) + " entries at " + givenAt->second.file +
                                     ": " + givenAt->second.pointer);
                    continue;
                }
                if (index >= kMaxFilledEntries) {
                    error(where, "an index from 0 to " + std::to_string(kMaxFilledEntries - 1) + " is expected");
                    continue;
                }
                // Noted before the value loads, so a second fill of the same entry is reported
                // even when this one fails.
                filled[index] = {file_, where, -1, false};
                // A field that was never given grows as needed, whatever order the indices arrive
                // in. With 2 entries and index 5, four more are charged and the list is resized to
                // 6.
                if (const int size = field->size(*component); size <= index) {
                    if (!spendEach(static_cast<std::uintmax_t>(index + 1 - size), content::BuildBudget::kEntryBytes,
                                   where))
                        return;
                    field->resize(*component, static_cast<std::size_t>(index + 1));
                }
                json storage;
                const json* v = &value;
                if (content::containsRepeat(value)) {
                    content::Problems problems;
                    storage = content::expandValue(value, where, problems, copies_, budget_);
                    report(problems);
                    v = &storage;
                }
                if (!spendOn(*v, where)) return;
                fieldPointer_ = where;
                field->loadEntry(*component, static_cast<std::size_t>(index), *v, *this, where);
            }
        }
    }
}

// Searches from the current scope outwards, so an id inside a template hides the same id in the
// file that uses it. Outside pass two no scope is set and the file-level one is used.
SceneObject* SceneBuilder::lookupId(std::string_view id) const {
    for (const Scope* s = scope_ ? scope_ : scopes_.front().get(); s; s = s->outer) {
        auto it = s->ids.find(id);
        if (it != s->ids.end()) return it->second;
    }
    return nullptr;
}

// Resolves a reference without reporting: null comes with the reason in `why`. The first character
// selects the form: the internal marker, '/' from a root, '#' from an id, '.' from the current
// object.
SceneObject* SceneBuilder::resolveObjectQuiet(std::string_view ref, std::string& why) const {
    if (ref.empty()) {
        why = "an empty reference";
        return nullptr;
    }
    SceneObject* base = nullptr;
    std::string_view rest;
    if (ref.front() == '\x01') {  // an entry of a "REF/*" list
        std::size_t n = 0;
        // Reads the digits written by `prepare`; the entry must arrive here without its ":Class"
        // part, which `resolveComponent` cuts off.
        for (char c : ref.substr(1)) n = n * 10 + static_cast<std::size_t>(c - '0');
        if (n < listed_.size()) return listed_[n];
        why = "no object";
        return nullptr;
    }
    if (ref.front() == '/') {
        SceneObject* found = scene_.find(ref);
        if (!found) {
            // A spawned copy may name objects of the live scene it joins.
            if (&scene_ != &engine_.scene()) found = engine_.scene().find(ref);
        }
        if (!found) why = "no object at " + quote(ref);
        return found;
    }
    if (ref.front() == '#') {
        std::size_t slash = ref.find('/');
        // "#door/Handle" gives the id "door" and the rest "Handle", which is then looked up below
        // that object.
        std::string_view id = ref.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
        base = lookupId(id);
        if (!base) {
            why = "no object has the id " + quote(id);
            return nullptr;
        }
        rest = slash == std::string_view::npos ? std::string_view() : ref.substr(slash + 1);
    } else if (ref == "." || ref.starts_with("./") || ref == ".." || ref.starts_with("../")) {
        base = current_;
        rest = ref;
        // Consumes the leading "./" and "../" steps and leaves the first real name to `find`. From
        // /A/B/C, "../../Lamp" climbs to B, then to A, and looks for "Lamp" there. Climbing past a
        // root leaves `base` null and ends the loop.
        while (base && !rest.empty()) {
            if (rest == "." || rest.starts_with("./")) {
                rest.remove_prefix(rest.size() > 1 ? 2 : 1);
            } else if (rest == ".." || rest.starts_with("../")) {
                base = base->parent();
                rest.remove_prefix(rest.size() > 2 ? 3 : 2);
            } else {
                break;
            }
        }
        if (!base) {
            why = quote(ref) + " climbs above a root object";
            return nullptr;
        }
    } else {
        why = "a reference starts with '/', '#', './' or '../' (got " + quote(ref) + ")";
        return nullptr;
    }
    if (rest.empty()) return base;
    SceneObject* found = base->find(rest);
    if (!found) why = "no object at " + quote(ref);
    return found;
}

SceneObject* SceneBuilder::resolveObject(const std::string& ref, const std::string& pointer) {
    std::string why;
    SceneObject* found = resolveObjectQuiet(ref, why);
    if (!found) error(pointer, why);
    return found;
}

// Resolves "REF" or "REF:Class" to a component that `accepts` agrees to. With a class, only
// components of exactly that registered name are considered; without one, the first accepted
// component in the object's order is taken. `wanted` only words the message.
Component* SceneBuilder::resolveComponent(const std::string& ref, const std::string& pointer,
                                          const std::function<bool(Component*)>& accepts, std::string_view wanted) {
    // The last colon separates the class, so an object name may itself contain one as long as a
    // class follows.
    std::size_t colon = ref.rfind(':');
    std::string objectRef = colon == std::string::npos ? ref : ref.substr(0, colon);
    std::string className = colon == std::string::npos ? "" : ref.substr(colon + 1);
    SceneObject* object = resolveObject(objectRef, pointer);
    if (!object) return nullptr;
    for (const auto& c : object->components()) {
        if (!className.empty() && !(c->classInfo() && c->classInfo()->name == className)) continue;
        if (accepts(c.get())) return c.get();
    }
    if (!className.empty()) {
        // Tells a component of the wrong type apart from one that is not there, since the author
        // has to correct different things.
        bool hasClass = std::any_of(object->components().begin(), object->components().end(),
                                    [&](const auto& c) { return c->classInfo() && c->classInfo()->name == className; });
        error(pointer, hasClass ? className + " is not a " + std::string(wanted)
                                : quote(object->path()) + " has no " + className);
    } else {
        error(pointer, quote(object->path()) + " has no " + std::string(wanted));
    }
    return nullptr;
}

// Turns binding text into a target component, one of its operations and a converted argument.
// `out` is written only at the end, so a refused binding leaves it as it was.
bool SceneBuilder::resolveBinding(const std::string& text, const std::string& pointer, Binding& out) {
    auto parts = splitBinding(text);
    if (!parts) {
        error(pointer, "a binding reads \"Target.Operation\" or \"Target.Operation(argument)\", not " + quote(text));
        return false;
    }
    Component* target = nullptr;
    const char first = parts->target.front();
    if (first == '/' || first == '#' || first == '.') {
        target = resolveComponent(
            parts->target, pointer, [](Component*) { return true; }, "component");
    } else {
        const ClassInfo* info = ClassInfo::find(std::string_view(parts->target));
        if (!info) {
            error(pointer, "unknown class " + quote(parts->target) + " (a target is a class name or a reference)");
            return false;
        }
        const std::vector<Component*>& all = componentsOfClass(info);
        // A class name alone must be unambiguous in the whole scene; none and several are both
        // refused, with the number found.
        if (all.size() != 1) {
            error(pointer, std::to_string(all.size()) + " components of class " + info->name +
                               " in the scene; name the object that carries the one meant");
            return false;
        }
        target = all.front();
    }
    if (!target) return false;
    const ClassInfo* info = target->classInfo();
    const OpInfo* op = info ? info->op(parts->op) : nullptr;
    if (!op) {
        std::vector<std::string> names;
        if (info)
            for (const auto& o : info->ops) names.push_back(o.name);
        error(pointer, (info ? info->name : std::string("that component")) + " has no operation " + quote(parts->op) +
                           " (operations: " + listNames(names) + ")");
        return false;
    }
    // Without parentheses in the text this default value is what the binding carries.
    Arg arg;
    if (parts->hasArg && op->arg == ArgKind::None) {
        error(pointer, info->name + "." + op->name + " takes no argument, not " + quote(parts->arg));
        return false;
    }
    if (parts->hasArg) {
        auto parsed = parseArg(parts->arg);
        if (!parsed) {
            error(pointer, "the argument " + quote(parts->arg) + " is not an int, a float, true, false or a \"text\"");
            return false;
        }
        // The literal's type need not be the operation's own; it is enough that `convertArg` can
        // turn one into the other.
        if (!convertArg(*parsed, op->arg)) {
            error(pointer, info->name + "." + op->name + " takes " + argKindName(op->arg) + ", not " +
                               argKindName(argKindOf(*parsed)));
            return false;
        }
        arg = *convertArg(*parsed, op->arg);
    }
    out.target = Ref<Component>(target);
    out.op = op;
    out.arg = std::move(arg);
    // The text as written is kept with the binding, next to its resolved parts.
    out.source = text;
    return true;
}

const std::vector<Component*>& SceneBuilder::componentsOfClass(const ClassInfo* info) {
    // Gathered once, when pass two first asks: every object exists by then, and a scene of many
    // bindings by class name is not walked once per binding.
    if (!byClassGathered_) {
        scene_.forEachObject([&](SceneObject& o) {
            for (const auto& c : o.components())
                if (c->classInfo()) byClass_[c->classInfo()].push_back(c.get());
        });
        byClassGathered_ = true;
    }
    // Lets a class without components return a reference that stays valid after the call.
    static const std::vector<Component*> kNone;
    auto it = byClass_.find(info);
    return it == byClass_.end() ? kNone : it->second;
}

// The first place that names a template is the one kept, and it is noted even if the template does
// not exist. It comes from `file_` and `fieldPointer_`, so both must be set before a field is
// loaded.
bool SceneBuilder::knowsTemplate(const std::string& name) {
    // Asked only by a field naming a template to spawn: kept for the check of spawn cycles.
    if (!templatesNamed_.count(name)) templatesNamed_[name] = {file_, fieldPointer_};
    return library_.hasTemplate(name);
}

// True for a resource of any kind; whether it is the kind a field needs is not decided here.
bool SceneBuilder::knowsResource(const std::string& name) { return library_.resources().has(name); }

bool SceneBuilder::knowsScene(const std::string& name) { return library_.knowsScene(name); }

}  // namespace cb
