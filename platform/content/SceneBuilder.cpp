#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <cctype>

#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentLimits.h"
#include "platform/content/ContentPath.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/MessageText.h"

namespace cb {

using nlohmann::json;

namespace {

std::string quote(std::string_view s) { return quoteForMessage(s); }

std::string at(const std::string& pointer, std::string_view key) {
    return pointer + "/" + ContentErrors::escape(std::string(key));
}
std::string at(const std::string& pointer, std::size_t index) { return pointer + "/" + std::to_string(index); }

std::string listNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

const char* const kObjectKeys[] = {"name", "id", "tag", "active", "position", "rotation", "scale", "components", "children"};
const char* const kInstanceKeys[] = {"template", "name", "id", "tag", "active", "position", "rotation", "scale", "set", "children"};

bool readVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const auto& e : j)
        if (!e.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// "TARGET.Operation(argument)" split into its parts.
struct BindingText {
    std::string target, op, arg;
    bool hasArg = false;
};
std::optional<BindingText> splitBinding(const std::string& text) {
    BindingText out;
    std::string head = text;
    if (!text.empty() && text.back() == ')') {
        std::size_t open = text.find('(');
        if (open == std::string::npos) return std::nullopt;
        out.arg = text.substr(open + 1, text.size() - open - 2);
        out.hasArg = true;
        head = text.substr(0, open);
    }
    std::size_t dot = head.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == head.size()) return std::nullopt;
    out.target = head.substr(0, dot);
    out.op = head.substr(dot + 1);
    // "./Child" and "../X" keep their dots in the target; an operation name has none
    if (out.op.find('/') != std::string::npos) return std::nullopt;
    return out;
}

std::optional<Arg> parseArg(const std::string& text) {
    if (text == "true") return Arg(true);
    if (text == "false") return Arg(false);
    if (!text.empty() && text.front() == '"') {
        json parsed = json::parse(text, nullptr, false);
        if (parsed.is_string()) return Arg(parsed.get<std::string>());
        return std::nullopt;
    }
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_number_integer() && text.find_first_of(".eE") == std::string::npos) {
        auto v = parsed.get<std::int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return Arg(static_cast<int>(v));
    }
    if (parsed.is_number()) return Arg(parsed.get<float>());
    return std::nullopt;
}

}  // namespace

SceneBuilder::SceneBuilder(const ContentLibrary& library, Engine& engine, Scene& scene, ContentErrors& errors)
    : library_(library), engine_(engine), scene_(scene), errors_(errors) {
    scopes_.push_back(std::make_unique<Scope>());
    engine_.beginBuild();
}

SceneBuilder::~SceneBuilder() { engine_.endBuild(); }

void SceneBuilder::error(const std::string& pointer, std::string message) {
    failed_ = true;
    errors_.add(ContentError{file_, pointer, std::move(message)});
}

// ---- pass one ------------------------------------------------------------------------------

void SceneBuilder::addSceneDocument(const json& document, const std::string& file, int includeDepth) {
    file_ = file;
    if (!document.is_object()) {
        error("", "a scene file is an object with \"objects\" (and optionally \"include\")");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (key != "objects" && key != "include" && key != "scene")
            error(at("", key), "unknown key " + quote(key) + " (expected objects, include)");
    }
    if (auto it = document.find("objects"); it != document.end()) {
        if (!it->is_array()) error("/objects", "expected a list of objects");
        else
            for (std::size_t i = 0; i < it->size(); ++i) {
                file_ = file;
                if (SceneObject* o = buildObject((*it)[i], at("/objects", i), nullptr, scopes_.front().get(), 1))
                    built_.push_back(o);
            }
    }
    if (auto it = document.find("include"); it != document.end()) {
        file_ = file;
        if (!it->is_array()) {
            error("/include", "expected a list of file names");
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            if (tooManyBytes_ || tooManyObjects_) return;  // reported once, where the bound was passed
            file_ = file;
            const json& name = (*it)[i];
            if (!name.is_string()) {
                error(at("/include", i), "expected a file name");
                continue;
            }
            if (includeDepth + 1 > content_limits::kMaxIncludeDepth) {
                error(at("/include", i), "includes nest deeper than " + std::to_string(content_limits::kMaxIncludeDepth) +
                                             " files (an include cycle?)");
                continue;
            }
            std::string included = name.get<std::string>();
            // A file included again is read once: its problems are reported once, and a file
            // included over and over costs its objects, not its reading.
            auto [cached, first] = includedFiles_.try_emplace(included);
            if (first) {
                ContentPath path = contentPath(library_.root(), included);
                if (!path) {
                    error(at("/include", i), path.problem);
                    continue;
                }
                std::error_code unreadable;  // the read below says what is wrong
                cached->second.bytes = std::filesystem::file_size(path.path, unreadable);
                if (!unreadable && !countIncluded(cached->second.bytes, at("/include", i))) return;
                ContentErrors readErrors(included);
                auto doc = ContentLibrary::readJson(path.path, included, readErrors);
                if (!doc) {
                    for (const auto& e : readErrors.all()) errors_.add(e);
                    failed_ = true;
                    continue;
                }
                documents_.push_back(std::make_unique<json>(std::move(*doc)));
                cached->second.document = documents_.back().get();
            } else {
                if (!cached->second.document) continue;  // reported where it was first included
                if (!countIncluded(cached->second.bytes, at("/include", i))) return;
            }
            addSceneDocument(*cached->second.document, included, includeDepth + 1);
        }
    }
}

SceneObject* SceneBuilder::addObject(const json& object, const std::string& file, const std::string& pointer,
                                     SceneObject* parent) {
    file_ = file;
    SceneObject* o = buildObject(object, pointer, parent, scopes_.front().get(), 1);
    if (o) built_.push_back(o);
    return o;
}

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
    if (tooManyObjects_) return nullptr;
    const bool isInstance = object.contains("template");
    for (const auto& [key, value] : object.items()) {
        bool known = isInstance ? std::find(std::begin(kInstanceKeys), std::end(kInstanceKeys), key) != std::end(kInstanceKeys)
                                : std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) != std::end(kObjectKeys);
        if (!known) error(at(pointer, key), "unknown key " + quote(key) + (isInstance && key == "components"
                                                                                ? " (a template instance changes its components with \"set\")"
                                                                                : ""));
    }

    SceneObject* built = nullptr;
    if (isInstance) {
        const json& name = object["template"];
        const json* templ = name.is_string() ? library_.templateDocument(name.get<std::string>()) : nullptr;
        if (!templ) {
            error(at(pointer, "template"), name.is_string() ? "no template named " + quote(name.get<std::string>())
                                                           : "expected a template name");
            return nullptr;
        }
        // The template's own ids are its own; the instance's scope sits inside the includer's.
        scopes_.push_back(std::make_unique<Scope>());
        Scope* inner = scopes_.back().get();
        inner->outer = scope;
        if (!enterTemplate(name.get<std::string>(), at(pointer, "template"))) return nullptr;
        std::string savedFile = file_;
        file_ = "templates/" + name.get<std::string>() + ".json";
        built = buildObject(*templ, "/object", parent, inner, depth);
        file_ = savedFile;
        instancing_.pop_back();
        if (!built) return nullptr;
        applyObjectProperties(object, pointer, *built, true);
        if (auto it = object.find("set"); it != object.end()) buildInstanceOverrides(*it, at(pointer, "set"), *built, inner);
        if (auto it = object.find("id"); it != object.end() && it->is_string()) scope->ids[it->get<std::string>()] = built;
    } else {
        std::string name = "Object";
        if (auto it = object.find("name"); it != object.end()) {
            if (it->is_string()) name = it->get<std::string>();
            else error(at(pointer, "name"), "expected a text");
        }
        if (name.find('/') != std::string::npos) error(at(pointer, "name"), "a name cannot contain '/'");
        if (!countObject(pointer)) return nullptr;
        built = &engine_.createObjectIn(scene_, name, parent);
        applyObjectProperties(object, pointer, *built, false);
        if (auto it = object.find("id"); it != object.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) error(at(pointer, "id"), "expected a text");
            else if (scope->ids.count(it->get<std::string>()))
                error(at(pointer, "id"), "the id " + quote(it->get<std::string>()) + " is given twice");
            else scope->ids[it->get<std::string>()] = built;
        }
        if (auto it = object.find("components"); it != object.end()) buildComponents(*it, at(pointer, "components"), *built, scope);
    }

    if (auto it = object.find("children"); it != object.end()) {
        if (!it->is_array()) error(at(pointer, "children"), "expected a list of objects");
        else
            for (std::size_t i = 0; i < it->size(); ++i) buildObject((*it)[i], at(at(pointer, "children"), i), built, scope, depth + 1);
    }
    return built;
}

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
        Component& c = engine_.addComponent(object, info->create(), info, info->hooks);
        if (auto it = entry.find("enabled"); it != entry.end()) {
            if (it->is_boolean()) c.setEnabled(it->get<bool>());
            else error(at(here, "enabled"), "expected true or false");
        }
        assignments_.push_back({&c, &entry, file_, here, &object, scope});
    }
}

void SceneBuilder::buildInstanceOverrides(const json& set, const std::string& pointer, SceneObject& root, Scope* scope) {
    if (!set.is_object()) {
        error(pointer, "expected {\"[path:]Class\": {field: value}}");
        return;
    }
    for (const auto& [key, values] : set.items()) {
        std::string here = at(pointer, key);
        std::size_t colon = key.rfind(':');
        std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
        std::string className = colon == std::string::npos ? key : key.substr(colon + 1);
        SceneObject* target = path.empty() ? &root : root.find(path);
        if (!target) {
            error(here, "the template has no object " + quote(path));
            continue;
        }
        Component* found = nullptr;
        for (const auto& c : target->components())
            if (c->classInfo() && c->classInfo()->name == className) {
                found = c.get();
                break;
            }
        if (!found) {
            error(here, quote(target->name()) + " has no " + className);
            continue;
        }
        if (!values.is_object()) {
            error(here, "expected {field: value}");
            continue;
        }
        if (auto it = values.find("enabled"); it != values.end()) {
            if (it->is_boolean()) found->setEnabled(it->get<bool>());
            else error(at(here, "enabled"), "expected true or false");
        }
        assignments_.push_back({found, &values, file_, here, target, scope});
    }
}

bool SceneBuilder::enterTemplate(const std::string& name, const std::string& pointer) {
    if (auto it = std::find(instancing_.begin(), instancing_.end(), name); it != instancing_.end()) {
        std::string ring;
        for (; it != instancing_.end(); ++it) ring += *it + " -> ";
        error(pointer, "the template " + quote(name) + " instances itself (" + ring + name + ")");
        return false;
    }
    if (instancing_.size() >= static_cast<std::size_t>(content_limits::kMaxTemplateNesting)) {
        error(pointer, "templates instance one another more than " + std::to_string(content_limits::kMaxTemplateNesting) +
                           " deep (" + instancing_.front() + " -> ... -> " + name + ")");
        return false;
    }
    instancing_.push_back(name);
    return true;
}

bool SceneBuilder::countObject(const std::string& pointer) {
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

// ---- pass two ------------------------------------------------------------------------------

bool SceneBuilder::finish() {
    for (const Assignment& a : assignments_) {
        file_ = a.file;
        current_ = a.object;
        scope_ = a.scope;
        const ClassInfo* info = a.component->classInfo();
        for (const auto& [key, value] : a.values->items()) {
            if (key == "class" || key == "enabled") continue;
            const FieldInfo* field = info->field(key);
            if (!field) {
                std::vector<std::string> names;
                for (const auto& f : info->fields) names.push_back(f.name);
                error(at(a.pointer, key), info->name + " has no field " + quote(key) + " (fields: " + listNames(names) + ")");
                continue;
            }
            fieldPointer_ = at(a.pointer, key);
            field->load(*a.component, value, *this, fieldPointer_);
        }
    }
    current_ = nullptr;
    scope_ = nullptr;
    return !failed_;
}

SceneObject* SceneBuilder::lookupId(std::string_view id) const {
    for (const Scope* s = scope_ ? scope_ : scopes_.front().get(); s; s = s->outer) {
        auto it = s->ids.find(id);
        if (it != s->ids.end()) return it->second;
    }
    return nullptr;
}

SceneObject* SceneBuilder::resolveObjectQuiet(std::string_view ref, std::string& why) const {
    if (ref.empty()) {
        why = "an empty reference";
        return nullptr;
    }
    SceneObject* base = nullptr;
    std::string_view rest;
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

Component* SceneBuilder::resolveComponent(const std::string& ref, const std::string& pointer,
                                          const std::function<bool(Component*)>& accepts, std::string_view wanted) {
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
        bool hasClass = std::any_of(object->components().begin(), object->components().end(),
                                    [&](const auto& c) { return c->classInfo() && c->classInfo()->name == className; });
        error(pointer, hasClass ? className + " is not a " + std::string(wanted)
                                : quote(object->path()) + " has no " + className);
    } else {
        error(pointer, quote(object->path()) + " has no " + std::string(wanted));
    }
    return nullptr;
}

bool SceneBuilder::resolveBinding(const std::string& text, const std::string& pointer, Binding& out) {
    auto parts = splitBinding(text);
    if (!parts) {
        error(pointer, "a binding reads \"Target.Operation\" or \"Target.Operation(argument)\", not " + quote(text));
        return false;
    }
    Component* target = nullptr;
    const char first = parts->target.front();
    if (first == '/' || first == '#' || first == '.') {
        target = resolveComponent(parts->target, pointer, [](Component*) { return true; }, "component");
    } else {
        const ClassInfo* info = ClassInfo::find(std::string_view(parts->target));
        if (!info) {
            error(pointer, "unknown class " + quote(parts->target) + " (a target is a class name or a reference)");
            return false;
        }
        const std::vector<Component*>& all = componentsOfClass(info);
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
    static const std::vector<Component*> kNone;
    auto it = byClass_.find(info);
    return it == byClass_.end() ? kNone : it->second;
}

bool SceneBuilder::knowsTemplate(const std::string& name) {
    // Asked only by a field naming a template to spawn: kept for the check of spawn cycles.
    if (!templatesNamed_.count(name)) templatesNamed_[name] = {file_, fieldPointer_};
    return library_.hasTemplate(name);
}

bool SceneBuilder::knowsResource(const std::string& name) { return library_.resources().has(name); }

bool SceneBuilder::knowsScene(const std::string& name) { return library_.knowsScene(name); }

}  // namespace cb
