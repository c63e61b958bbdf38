#include "platform/core/ClassRegistry.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/MessageText.h"
#include "platform/core/SceneObject.h"

namespace cb {

namespace {
struct Registry {
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::unordered_map<std::type_index, const ClassInfo*> byType;
    std::map<std::string, const ClassInfo*, std::less<>> byName;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

bool registerClassInfo(std::unique_ptr<ClassInfo> info) {
    Registry& r = registry();
    if (r.byName.count(info->name) || r.byType.count(info->type)) {
        std::fprintf(stderr, "class %s is registered twice\n", info->name.c_str());
        return false;
    }
    r.byName[info->name] = info.get();
    r.byType[info->type] = info.get();
    r.classes.push_back(std::move(info));
    return true;
}

const ClassInfo* ClassInfo::find(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const ClassInfo* ClassInfo::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassInfo::all() {
    std::vector<const ClassInfo*> out;
    for (const auto& [name, info] : registry().byName) out.push_back(info);
    return out;
}

const FieldInfo* ClassInfo::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const OpInfo* ClassInfo::op(std::string_view opName) const {
    for (const auto& o : ops)
        if (o.name == opName) return &o;
    return nullptr;
}

std::string recordFieldNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

// ---- arguments ---------------------------------------------------------------------------

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "nothing";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Text: return "a text";
    }
    return "?";
}

ArgKind argKindOf(const Arg& arg) {
    switch (arg.index()) {
        case 1: return ArgKind::Int;
        case 2: return ArgKind::Float;
        case 3: return ArgKind::Bool;
        case 4: return ArgKind::Text;
        default: return ArgKind::None;
    }
}

std::optional<Arg> convertArg(const Arg& arg, ArgKind wanted) {
    ArgKind have = argKindOf(arg);
    if (have == wanted) return arg;
    if (wanted == ArgKind::Float && have == ArgKind::Int) return Arg(static_cast<float>(std::get<int>(arg)));
    if (wanted == ArgKind::None) return Arg{};
    return std::nullopt;
}

std::string argText(const Arg& arg) {
    switch (argKindOf(arg)) {
        case ArgKind::None: return "";
        case ArgKind::Int: return std::to_string(std::get<int>(arg));
        case ArgKind::Float: return Json(std::get<float>(arg)).dump();
        case ArgKind::Bool: return std::get<bool>(arg) ? "true" : "false";
        case ArgKind::Text: return Json(std::get<std::string>(arg)).dump();
    }
    return "";
}

void BindingList::invoke(const Arg& dynamic) const {
    for (const Binding& b : entries_) {
        Component* target = b.target.get();
        if (!target || !b.op) {
            Log::warning("binding ", b.source, ": its target is gone");
            continue;
        }
        const Arg& given = std::holds_alternative<std::monostate>(b.arg) ? dynamic : b.arg;
        std::optional<Arg> arg = convertArg(given, b.op->arg);
        if (!arg) {
            Log::warning("binding ", b.source, ": ", b.op->name, " takes ", argKindName(b.op->arg), ", not ",
                         argKindName(argKindOf(given)));
            continue;
        }
        b.op->call(*target, *arg);
    }
}

bool BindingList::includes(std::string_view className, std::string_view opName) const {
    for (const Binding& b : entries_) {
        Component* target = b.target.get();
        if (target && b.op && b.op->name == opName && target->classInfo() && target->classInfo()->name == className)
            return true;
    }
    return false;
}

// ---- field traits --------------------------------------------------------------------------

namespace field {

namespace {
std::string describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: return quoteForMessage(j.get<std::string>(), 40);
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: {
            return textForMessage(j.dump(), 40);
        }
    }
}
Json numberTuple(int n, const char* what) {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}, {"description", what}};
}
}  // namespace

bool fail(LoadContext& ctx, const std::string& pointer, const char* expected, const Json& got) {
    ctx.error(pointer, std::string("expected ") + expected + ", got " + describe(got));
    return false;
}

void Traits<Vec3>::load(Vec3& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
        fail(c, p, "three numbers [x, y, z]", j);
        return;
    }
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
Json Traits<Vec3>::schema() { return numberTuple(3, "[x, y, z]"); }

void Traits<Color>::load(Color& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
        if (!hex) {
            fail(c, p, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]", j);
            return;
        }
        auto channel = [&](std::size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
        v = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4) &&
              std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
    if (!ok) {
        fail(c, p, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]", j);
        return;
    }
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}
Json Traits<Color>::schema() {
    return {{"oneOf", Json::array({{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                                   {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}})}};
}

void Traits<TemplateRef>::load(TemplateRef& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) {
        fail(c, p, "a template name", j);
        return;
    }
    v.name = j.get<std::string>();
    if (!c.knowsTemplate(v.name)) c.error(p, "no template named " + quoteForMessage(v.name));
}

void Traits<ResourceRef>::load(ResourceRef& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) {
        fail(c, p, "a resource name", j);
        return;
    }
    v.name = j.get<std::string>();
    if (!c.knowsResource(v.name)) c.error(p, "no resource named " + quoteForMessage(v.name));
}

void Traits<SceneName>::load(SceneName& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_string()) {
        fail(c, p, "a scene name", j);
        return;
    }
    v.name = j.get<std::string>();
    if (!c.knowsScene(v.name)) c.error(p, "no scene named " + quoteForMessage(v.name) + " in the build list");
}

void Traits<Ref<SceneObject>>::load(Ref<SceneObject>& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) {
        fail(c, p, "a reference to an object", j);
        return;
    }
    v = c.resolveObject(j.get<std::string>(), p);
}
Json Traits<Ref<SceneObject>>::save(const Ref<SceneObject>& v, SaveContext& s) { return s.refTo(v.get()); }
Json Traits<Ref<SceneObject>>::schema() {
    return {{"type", Json::array({"string", "null"})}, {"description", "an object: \"/Root/Child\", \"#id\", \"./Child\" or \"../Sibling\""}};
}
Object* Traits<Ref<SceneObject>>::asRef(const Ref<SceneObject>& v) { return v.get(); }

Json componentRefSchema(std::string_view className) {
    return {{"type", Json::array({"string", "null"})},
            {"description", "a " + std::string(className) + ": an object reference, optionally followed by \":Class\""}};
}
Json componentRefSave(const Component* component, SaveContext& s) { return s.refTo(component); }

void Traits<BindingList>::load(BindingList& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_array()) {
        fail(c, p, "a list of bindings", j);
        return;
    }
    v.entries().clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string at = p + "/" + std::to_string(i);
        if (!j[i].is_string()) {
            fail(c, at, "a binding \"Target.Operation\" or \"Target.Operation(argument)\"", j[i]);
            continue;
        }
        Binding b;
        if (!c.resolveBinding(j[i].get<std::string>(), at, b)) continue;
        const ArgKind wanted = b.op ? b.op->arg : ArgKind::None;
        const bool passed = v.passes() == wanted || (wanted == ArgKind::Float && v.passes() == ArgKind::Int);
        if (std::holds_alternative<std::monostate>(b.arg) && wanted != ArgKind::None && !passed) {
            // Left to the tap, it would only log there and do nothing.
            const Component* target = b.target.get();
            const std::string opName = (target ? target->className() + "." : std::string()) + b.op->name;
            c.error(at, opName + " takes " + argKindName(wanted) +
                            (v.passes() == ArgKind::None ? std::string() : ", and this list passes " + std::string(argKindName(v.passes()))) +
                            ": give it in the binding, as \"" + b.op->name + "(argument)\"");
            continue;
        }
        v.entries().push_back(std::move(b));
    }
}
Json Traits<BindingList>::save(const BindingList& v, SaveContext& s) {
    Json out = Json::array();
    for (const Binding& b : v.entries()) {
        Json target = s.refTo(b.target.get());
        std::string text = (target.is_string() ? target.get<std::string>() : std::string("?")) + "." +
                           (b.op ? b.op->name : std::string("?"));
        if (!std::holds_alternative<std::monostate>(b.arg)) text += "(" + argText(b.arg) + ")";
        out.push_back(text);
    }
    return out;
}
Json Traits<BindingList>::schema() {
    return {{"type", "array"},
            {"items", {{"type", "string"}, {"description", "\"Target.Operation\" or \"Target.Operation(argument)\""}}}};
}

}  // namespace field
}  // namespace cb
